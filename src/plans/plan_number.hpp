#pragma once

// How plan texts write times and durations.

#include <iosfwd>

#include "core/numbers.hpp"

namespace dravo {

// Exactly, as the rational writes itself ("5/2", "4").
void write_exact_time(std::ostream& out, const rational& value);

// Rounded to hundredths (round_plan_time), then written as a plain
// decimal without trailing zeros ("2.5", "4", "12345.68", "1000000"). The text
// never has an exponent and keeps every digit of the rounded value, so the
// plan reader gets back exactly the rounded value.
void write_rounded_time(std::ostream& out, const rational& value);

// The value rounded to hundredths: to the nearest hundredth with halves
// rounded up when it is not negative (1/8 gives 0.13, 2/3 gives 0.67), truncated
// toward zero when it is (-0.126 gives -0.12).
rational round_plan_time(const rational& value);

}  // namespace dravo
