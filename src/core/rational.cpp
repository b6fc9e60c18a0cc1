#include <cmath>
#include <stdexcept>

#include "core/numbers_impl.hpp"

namespace dravo {

namespace {

using Impl = rational::rational_impl;

BoostInteger truncated_quotient(const BoostRational& value) {
  return BoostInteger(boost::multiprecision::numerator(value) /
                      boost::multiprecision::denominator(value));
}

void check_divisor(const BoostRational& divisor) {
  if (divisor.is_zero()) throw std::overflow_error("Divide by zero.");
}

// The exact base-2 value of a finite double.
BoostRational exact_value(double value) {
  if (!std::isfinite(value)) {
    throw std::runtime_error("Cannot convert a non-finite number to an integer.");
  }
  int exponent = 0;
  const double significand = std::frexp(value, &exponent);  // 0.5 <= |significand| < 1
  // A double has 53 significant bits, so the scaled significand is an exact integer.
  BoostInteger numerator(static_cast<long long>(std::ldexp(significand, 53)));
  BoostInteger denominator(1);
  exponent -= 53;
  if (exponent > 0) numerator <<= exponent;
  if (exponent < 0) denominator <<= -exponent;
  return normalised_fraction(std::move(numerator), std::move(denominator));
}

}  // namespace

BoostRational normalised_fraction(BoostInteger numerator, BoostInteger denominator) {
  if (denominator.is_zero()) throw std::domain_error("bad rational: zero denominator");
  if (denominator.sign() < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  return BoostRational(numerator, denominator);
}

rational::rational() : impl_(new Impl()) {}
rational::rational(int value) : impl_(new Impl(BoostRational(value))) {}
rational::rational(long value) : impl_(new Impl(BoostRational(value))) {}
rational::rational(unsigned long value) : impl_(new Impl(BoostRational(value))) {}
rational::rational(const integer& value) : impl_(new Impl(BoostRational(value.impl().value))) {}
rational::rational(const integer& numerator, const integer& denominator)
    : impl_(new Impl(normalised_fraction(numerator.impl().value, denominator.impl().value))) {}
rational::rational(std::string text) : impl_(new Impl(parse_fraction_text(text))) {}
rational::rational(const char* text) : impl_(new Impl(parse_fraction_text(text))) {}
rational::rational(double value) : impl_(new Impl(exact_value(value))) {}
rational::rational(rational_impl* impl) : impl_(impl) {}
rational::rational(const rational& other) : impl_(new Impl(*other.impl_)) {}

rational& rational::operator=(const rational& other) {
  impl_->value = other.impl_->value;
  return *this;
}

rational::~rational() = default;

integer rational::numerator() const {
  return make_integer(boost::multiprecision::numerator(impl_->value));
}
integer rational::denominator() const {
  return make_integer(boost::multiprecision::denominator(impl_->value));
}

rational rational::operator+(const rational& other) const {
  return make_rational(BoostRational(impl_->value + other.impl_->value));
}
rational rational::operator-(const rational& other) const {
  return make_rational(BoostRational(impl_->value - other.impl_->value));
}
rational rational::operator*(const rational& other) const {
  return make_rational(BoostRational(impl_->value * other.impl_->value));
}
rational rational::operator/(const rational& other) const {
  check_divisor(other.impl_->value);
  return make_rational(BoostRational(impl_->value / other.impl_->value));
}

rational& rational::operator+=(const rational& other) {
  impl_->value += other.impl_->value;
  return *this;
}
rational& rational::operator-=(const rational& other) {
  impl_->value -= other.impl_->value;
  return *this;
}
rational& rational::operator*=(const rational& other) {
  impl_->value *= other.impl_->value;
  return *this;
}
rational& rational::operator/=(const rational& other) {
  check_divisor(other.impl_->value);  // before any change: a failure keeps the value
  impl_->value /= other.impl_->value;
  return *this;
}

rational& rational::operator++() {
  impl_->value += 1;
  return *this;
}
rational& rational::operator--() {
  impl_->value -= 1;
  return *this;
}
rational rational::operator++(int) {
  rational before(*this);
  impl_->value += 1;
  return before;
}
rational rational::operator--(int) {
  rational before(*this);
  impl_->value -= 1;
  return before;
}
rational rational::operator-() const {
  return make_rational(BoostRational(-impl_->value));
}

bool rational::operator==(const rational& other) const {
  return impl_->value == other.impl_->value;
}
bool rational::operator!=(const rational& other) const {
  return impl_->value != other.impl_->value;
}
bool rational::operator<(const rational& other) const {
  return impl_->value < other.impl_->value;
}
bool rational::operator>(const rational& other) const {
  return impl_->value > other.impl_->value;
}
bool rational::operator<=(const rational& other) const {
  return impl_->value <= other.impl_->value;
}
bool rational::operator>=(const rational& other) const {
  return impl_->value >= other.impl_->value;
}

rational::operator int() const {
  return saturated_value<int>(truncated_quotient(impl_->value));
}
rational::operator long() const {
  return saturated_value<long>(truncated_quotient(impl_->value));
}
rational::operator unsigned long() const {
  return low_bits_value(truncated_quotient(impl_->value));
}
rational::operator float() const {
  return impl_->value.convert_to<float>();
}
rational::operator double() const {
  return impl_->value.convert_to<double>();
}

std::string rational::str() const {
  return impl_->value.str();
}

std::ostream& operator<<(std::ostream& out, const rational& value) {
  return out << value.impl().value;
}

}  // namespace dravo

std::size_t std::hash<dravo::rational>::operator()(const dravo::rational& value) const {
  // The whole part of the magnitude: every value in [0, 1) hashes to 0.
  return dravo::low_bits_value(abs(dravo::truncated_quotient(value.impl().value)));
}
