#pragma once

// An exact rational or one of the two infinities: the bounds of numeric types
// while the type checker propagates them through arithmetic.
//
// The arithmetic is that of the extended reals with two deliberate choices:
// zero times an infinity is minus infinity (a bound that is safe on the lower
// side), and combinations without a meaning (+inf + -inf, a division by an
// infinity or by zero) throw InternalError.

#include "core/numbers.hpp"

namespace dravo {

class PossiblyInfiniteRational {
 public:
  // A finite value.
  explicit PossiblyInfiniteRational(const rational& value)
      : value(value), infinite(false), non_negative(value >= rational(0)) {}

  static PossiblyInfiniteRational plus_infinity() { return PossiblyInfiniteRational(true); }
  static PossiblyInfiniteRational minus_infinity() { return PossiblyInfiniteRational(false); }

  bool is_infinite() const { return infinite; }
  // The sign: true for plus infinity and for finite values >= 0.
  bool is_non_negative() const { return non_negative; }
  // The finite value; InternalError for an infinity.
  const rational& num() const;

  PossiblyInfiniteRational operator+(const PossiblyInfiniteRational& other) const;
  PossiblyInfiniteRational operator-(const PossiblyInfiniteRational& other) const;
  PossiblyInfiniteRational operator*(const PossiblyInfiniteRational& other) const;
  // `other` is the divisor: InternalError when it is infinite or zero.
  PossiblyInfiniteRational operator/(const PossiblyInfiniteRational& other) const;

  // In the order -inf < every finite value < +inf; ties give the left operand.
  const PossiblyInfiniteRational& max(const PossiblyInfiniteRational& other) const;
  const PossiblyInfiniteRational& min(const PossiblyInfiniteRational& other) const;

  // Strictly before `other` in the same order.
  bool precedes(const PossiblyInfiniteRational& other) const;

 private:
  explicit PossiblyInfiniteRational(bool plus) : value(0), infinite(true), non_negative(plus) {}

  rational value;  // 0 for an infinity
  bool infinite;
  bool non_negative;
};

}  // namespace dravo
