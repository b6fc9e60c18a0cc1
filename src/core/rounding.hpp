#pragma once

// Whole-number rounding of exact rationals, beside round(value, digits) of
// numbers.hpp. Both work for negative values too.

#include "core/numbers.hpp"

namespace dravo {

// The nearest integer, halfway to the larger neighbour: round(value, 0).
rational round(const rational& value);
// The smallest integer not below the value (ceil(-5/2) is -2).
integer ceil(const rational& value);

}  // namespace dravo
