#pragma once

// How plan texts write times, durations and delays.

#include <iosfwd>

#include "core/numbers.hpp"

namespace dravo {

struct PlanNumbers {
  enum class Kind {
    exact,       // as the rational writes itself ("5/2", "4")
    hundredths,  // rounded by round_plan_time, then a plain decimal ("2.5", "4")
    decimal,     // plain decimal text, below
  };
  Kind kind = Kind::exact;
  // decimal: a value whose decimal form ends is written whole ("2.098",
  // "0.0009765625"), any other rounded to `places` places ("3.333333" for 10/3
  // and 6 places).
  unsigned places = 0;
  // decimal: places always written, as PDDL planners print ("3.000").
  unsigned min_places = 0;
};

// `value` in the given form. A decimal keeps every digit of the value it
// stands for, with no exponent, so the plan reader gets that value back
// ("2.5", "4", "12345.68", "1000000" rounded to hundredths).
void write_plan_number(std::ostream& out, const rational& value, const PlanNumbers& form);

// The value rounded to hundredths: to the nearest hundredth with halves
// rounded up when it is not negative (1/8 gives 0.13, 2/3 gives 0.67), truncated
// toward zero when it is (-0.126 gives -0.12).
rational round_plan_time(const rational& value);

}  // namespace dravo
