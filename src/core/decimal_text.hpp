#pragma once

// Numbers as plain decimal text, the form plan texts and PDDL files use:
// never a fraction and never an exponent.

#include <cstddef>
#include <iosfwd>
#include <string>

#include "core/numbers.hpp"

namespace dravo {

// rational_from_string refuses text of more decimal digits (std::range_error).
// Reading, adding and writing such numbers takes time that grows with the
// square of their length, and no plan, problem or plan-epsilon needs that many.
constexpr std::size_t kMostDecimalDigits = 1000;

// The limit for the numbers of a plan text, which are computed from numbers
// that were under kMostDecimalDigits: a time is a sum of durations and
// plan-epsilons, whose integer part has at most that many digits and the
// carries, and whose fraction at most that many places; written as a
// fraction, its numerator has both and its denominator the places again. So
// every plan the system prints reads back, and a number's cost stays bounded.
constexpr std::size_t kMostCarryDigits = 20;  // a count of summands in 64 bits
constexpr std::size_t kMostPlanTextDigits = 3 * kMostDecimalDigits + kMostCarryDigits;

// rational_from_string under the limit for plan texts.
rational rational_from_plan_text(const std::string& text);

// The number of decimal digits in `text`.
std::size_t decimal_digit_count(const std::string& text);

// "" when number text `text` has at most `most` digits, else the one-line
// refusal, which quotes the start of `text`.
std::string digit_count_fault(const std::string& text, std::size_t most = kMostDecimalDigits);

// The number of decimal places of `value`'s finite decimal form when it has
// one of at most `limit` places, else `limit` + 1. A finite form exists when
// the denominator has no prime factor other than 2 and 5.
unsigned long decimal_places(const rational& value, unsigned long limit);

// True when `value` has a finite decimal form.
bool has_finite_decimal(const rational& value);

// Writes `value`, whose decimal form must be finite, with every digit and at
// least `min_places` decimal places ("2.098", "-0.5", "3.000" for 3 and 3
// places, "4" for 4 and none).
void write_finite_decimal(std::ostream& out, const rational& value, unsigned long min_places = 0);

// `value` itself when its decimal form is finite, else `value` rounded to
// `places` decimal places (the nearest, since a value without a finite
// decimal is never halfway).
rational decimal_approximation(const rational& value, unsigned long places);

}  // namespace dravo
