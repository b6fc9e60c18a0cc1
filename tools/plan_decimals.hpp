#pragma once

// Times and durations as the decimals PDDL tools read: never a fraction and
// never an exponent.

#include <iosfwd>

#include "core/numbers.hpp"

namespace dravo::tool {

// True when `value` has a finite decimal form (its denominator has no prime
// factor other than 2 and 5).
bool decimal_ends(const rational& value);

// Writes `value` with every digit when its decimal ends ("2.098",
// "0.0009765625"), else rounded half up to `places` decimal places ("3.333333"
// for 10/3 and 6 places); trailing zeros are dropped ("2.5", "4").
void write_decimal(std::ostream& out, const rational& value, unsigned places);

}  // namespace dravo::tool
