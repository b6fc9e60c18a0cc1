/*
 * Writes plan numbers in one of three forms and rounds times to hundredths.
 */
#include "plans/plan_number.hpp"

#include <ostream>

#include "core/decimal_text.hpp"

namespace dravo {

// Scales by 100 and picks q or c, with a tie going to c: 1/8 gives x = 12.5, q = 12, c = 13, equal
// distances, so 13/100; -0.126 gives q = -12, c = -11, so q.
rational round_plan_time(const rational& value) {
  const rational x = value * 100;
  const integer q = x.numerator() / x.denominator();  // truncated toward zero
  const rational r = x - q;
  const rational c = x == rational(q) ? rational(q) : rational(q + 1);
  return (c - x > r ? rational(q) : c) / 100;
}

void write_plan_number(std::ostream& out, const rational& value, const PlanNumbers& form) {
  switch (form.kind) {
    case PlanNumbers::Kind::exact:
      out << value;
      return;
    case PlanNumbers::Kind::hundredths:
      return write_finite_decimal(out, round_plan_time(value));
    case PlanNumbers::Kind::decimal:
      return write_finite_decimal(out, decimal_approximation(value, form.places), form.min_places);
  }
}

}  // namespace dravo
