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

// rational_from_string without that limit, for text the system wrote itself
// (a plan it printed, read back): the limit is for what users write, and a
// number the system took is printed whatever its length.
rational rational_from_string_of_any_length(const std::string& text);

// The number of decimal digits in `text`.
std::size_t decimal_digit_count(const std::string& text);

// "" when number text `text` has at most kMostDecimalDigits digits, else the
// one-line refusal, which quotes the start of `text`.
std::string digit_count_fault(const std::string& text);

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
