/*
 * Implements extended-real arithmetic: finite operands go straight to rational arithmetic, and
 * every other case is decided from the infinite and non_negative flags alone. min and max are
 * built on precedes, so they share its order.
 */
#include "model/possibly_infinite_rational.hpp"

#include "core/errors.hpp"

namespace dravo {

namespace {

using Value = PossiblyInfiniteRational;

Value infinity(bool non_negative) {
  return non_negative ? Value::plus_infinity() : Value::minus_infinity();
}

// The infinite flag is tested first because an infinity also stores 0 as its value and must not
// count as zero.
bool is_zero(const Value& v) {
  return !v.is_infinite() && v.num() == rational(0);
}

}  // namespace

const rational& PossiblyInfiniteRational::num() const {
  if (infinite) {
    throw InternalError("Accessing num() on an infinite PossiblyInfiniteRational instance");
  }
  return value;
}

Value PossiblyInfiniteRational::operator+(const Value& other) const {
  if (!infinite && !other.infinite) return Value(value + other.value);
  // With exactly one infinite side the infinity wins with its own sign: 5 + (+inf) and +inf + 5
  // are both +inf.
  if (!other.infinite) return *this;
  if (!infinite) return other;
  if (non_negative != other.non_negative) {
    throw InternalError("Sum between -inf and +inf is not possible");
  }
  return *this;
}

Value PossiblyInfiniteRational::operator-(const Value& other) const {
  if (!infinite && !other.infinite) return Value(value - other.value);
  if (!other.infinite) return *this;
  // A finite value minus an infinity flips that infinity's sign: 3 - (+inf) is -inf.
  if (!infinite) return infinity(!other.non_negative);
  if (non_negative == other.non_negative) {
    throw InternalError("Subtraction between -inf and -inf or ")
        << "between +inf and +inf is not possible";
  }
  // Both infinite with opposite signs: the left one wins, so +inf - (-inf) is +inf.
  return *this;
}

Value PossiblyInfiniteRational::operator*(const Value& other) const {
  if (!infinite && !other.infinite) return Value(value * other.value);
  if (is_zero(*this) || is_zero(other)) return minus_infinity();
  // At least one side is infinite and neither is zero, so the result is the infinity whose sign is
  // the product of the signs: -inf * -2 is +inf.
  return infinity(non_negative == other.non_negative);
}

Value PossiblyInfiniteRational::operator/(const Value& other) const {
  if (other.infinite) throw InternalError("Division having the divisor not finite is not allowed");
  if (other.value == rational(0)) {
    throw InternalError("Division having the divisor equal to 0 is not possible");
  }
  // The divisor is finite and nonzero here, so an infinity only keeps or flips its sign: +inf / -2
  // is -inf.
  if (infinite) return infinity(non_negative == other.non_negative);
  return Value(value / other.value);
}

bool PossiblyInfiniteRational::precedes(const Value& other) const {
  if (infinite || other.infinite) {
    // Equal infinities are not ordered; -inf precedes the rest, +inf nothing.
    if (infinite && other.infinite) return !non_negative && other.non_negative;
    // One side infinite: a -inf on the left precedes anything finite, and a finite value precedes
    // +inf; e.g. 5 precedes +inf but +inf precedes nothing.
    return infinite ? !non_negative : other.non_negative;
  }
  return value < other.value;
}

const Value& PossiblyInfiniteRational::max(const Value& other) const {
  return precedes(other) ? other : *this;
}

const Value& PossiblyInfiniteRational::min(const Value& other) const {
  // Operands swapped against max: other is taken only when it strictly precedes *this.
  return other.precedes(*this) ? other : *this;
}

}  // namespace dravo
