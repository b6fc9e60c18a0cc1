#pragma once

// Private definitions of the number implementations over Boost.Multiprecision.
// Only the .cpp files that do arithmetic include this header; everything else
// sees the Boost-free declarations of numbers.hpp.

#include <limits>

#include <boost/multiprecision/cpp_int.hpp>

#include "core/numbers.hpp"

namespace dravo {

using BoostInteger = boost::multiprecision::cpp_int;
using BoostRational = boost::multiprecision::cpp_rational;

class integer::integer_impl {
 public:
  integer_impl() = default;
  explicit integer_impl(BoostInteger v) : value(std::move(v)) {}

  BoostInteger value;
};

class rational::rational_impl {
 public:
  rational_impl() = default;
  explicit rational_impl(BoostRational v) : value(std::move(v)) {}

  BoostRational value;
};

inline integer make_integer(BoostInteger value) {
  return integer(new integer::integer_impl(std::move(value)));
}

// Both forms of a rational (numbers.hpp), for the number code only.
class rational_access {
 public:
  // The value as a Boost number (no allocation for a small value).
  static BoostRational value(const rational& number);
  // The rational of that value, in place when it is small.
  static rational make(BoostRational value);
  // A hash of the numerator and the denominator (RationalValueHash).
  static std::size_t value_hash(const rational& number);
};

inline rational make_rational(BoostRational value) {
  return rational_access::make(std::move(value));
}

// The value when it fits T, otherwise the nearest limit of T.
template <typename T>
T saturated_value(const BoostInteger& value) {
  if (value > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
  if (value < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
  return value.template convert_to<T>();
}

// Lowest 64 bits of a non-negative value; a negative value raises std::range_error.
unsigned long low_bits_value(const BoostInteger& value);

// n/d in lowest terms with a positive denominator. Boost refuses a negative
// denominator outright, so the sign is moved to the numerator before Boost
// sees the pair. A zero denominator raises "bad rational: zero denominator".
BoostRational normalised_fraction(BoostInteger numerator, BoostInteger denominator);

// The value of fraction text "n" or "n/d" (see rational(std::string)).
BoostRational parse_fraction_text(const std::string& text);

}  // namespace dravo
