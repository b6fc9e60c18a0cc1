#include "plans/plan_number.hpp"

#include <ostream>

namespace dravo {

void write_exact_time(std::ostream& out, const rational& value) {
  out << value;
}

rational round_plan_time(const rational& value) {
  const rational x = value * 100;
  const integer q = x.numerator() / x.denominator();  // truncated toward zero
  const rational r = x - q;
  const rational c = x == rational(q) ? rational(q) : rational(q + 1);
  return (c - x > r ? rational(q) : c) / 100;
}

void write_rounded_time(std::ostream& out, const rational& value) {
  const rational hundredths = round_plan_time(value) * 100;  // an integer now
  integer magnitude = hundredths.numerator();
  if (magnitude < 0) {
    out << '-';
    magnitude = -magnitude;
  }
  const integer whole = magnitude / 100;
  const int fraction = static_cast<int>(magnitude - whole * 100);
  out << whole;
  if (fraction == 0) return;
  out << '.' << fraction / 10;
  if (fraction % 10 != 0) out << fraction % 10;
}

}  // namespace dravo
