/*
 * Implements integer over a Boost multiprecision value reached through impl_, each integer with
 * its own impl. Arithmetic results are wrapped by make_integer, and division checks for a zero
 * divisor first. Conversions to int and long go through saturated_value, while unsigned long keeps
 * the low bits and refuses negatives. Stream input only changes its target when the read succeeds.
 */
#include <limits>
#include <stdexcept>

#include "core/numbers_impl.hpp"

namespace dravo {

namespace {

using Impl = integer::integer_impl;

// Called before each / and /=, so a zero divisor throws std::overflow_error before anything is
// computed and leaves the left operand of /= unchanged.
void check_divisor(const BoostInteger& divisor) {
  if (divisor.is_zero()) throw std::overflow_error("Integer Division by zero.");
}

}  // namespace

// Keeps only the low bits of a non-negative value; masking first makes the conversion exact, so
// with a 64-bit unsigned long, 2^64 + 5 gives 5.
unsigned long low_bits_value(const BoostInteger& value) {
  if (value.sign() < 0) {
    throw std::range_error("Attempt to assign a negative value to an unsigned type.");
  }
  const BoostInteger mask(std::numeric_limits<unsigned long>::max());
  return BoostInteger(value & mask).convert_to<unsigned long>();
}

integer::integer() : impl_(new Impl()) {}
integer::integer(int value) : impl_(new Impl(BoostInteger(value))) {}
integer::integer(long value) : impl_(new Impl(BoostInteger(value))) {}
integer::integer(unsigned long value) : impl_(new Impl(BoostInteger(value))) {}
integer::integer(std::string text) : impl_(new Impl(BoostInteger(text))) {}
// Takes over the given impl instead of allocating a new one.
integer::integer(integer_impl* impl) : impl_(impl) {}
integer::integer(const integer& other) : impl_(new Impl(*other.impl_)) {}

// Copies the value into the existing impl, so no allocation happens and self-assignment leaves the
// value as it was.
integer& integer::operator=(const integer& other) {
  impl_->value = other.impl_->value;
  return *this;
}

integer::~integer() = default;

integer integer::operator+(const integer& other) const {
  return make_integer(impl_->value + other.impl_->value);
}
integer integer::operator-(const integer& other) const {
  return make_integer(impl_->value - other.impl_->value);
}
integer integer::operator*(const integer& other) const {
  return make_integer(impl_->value * other.impl_->value);
}
integer integer::operator/(const integer& other) const {
  check_divisor(other.impl_->value);
  return make_integer(impl_->value / other.impl_->value);
}

integer& integer::operator+=(const integer& other) {
  impl_->value += other.impl_->value;
  return *this;
}
integer& integer::operator-=(const integer& other) {
  impl_->value -= other.impl_->value;
  return *this;
}
integer& integer::operator*=(const integer& other) {
  impl_->value *= other.impl_->value;
  return *this;
}
integer& integer::operator/=(const integer& other) {
  check_divisor(other.impl_->value);
  impl_->value /= other.impl_->value;
  return *this;
}

integer& integer::operator++() {
  ++impl_->value;
  return *this;
}
integer& integer::operator--() {
  --impl_->value;
  return *this;
}
integer integer::operator++(int) {
  integer before(*this);
  ++impl_->value;
  return before;
}
integer integer::operator--(int) {
  integer before(*this);
  --impl_->value;
  return before;
}
integer integer::operator-() const {
  return make_integer(-impl_->value);
}

bool integer::operator==(const integer& other) const {
  return impl_->value == other.impl_->value;
}
bool integer::operator!=(const integer& other) const {
  return impl_->value != other.impl_->value;
}
bool integer::operator<(const integer& other) const {
  return impl_->value < other.impl_->value;
}
bool integer::operator>(const integer& other) const {
  return impl_->value > other.impl_->value;
}
bool integer::operator<=(const integer& other) const {
  return impl_->value <= other.impl_->value;
}
bool integer::operator>=(const integer& other) const {
  return impl_->value >= other.impl_->value;
}

integer integer::pow(unsigned long exponent) const {
  // Square and multiply over the full unsigned long range of exponents.
  BoostInteger result(1);
  BoostInteger base(impl_->value);
  while (exponent != 0) {
    if (exponent & 1UL) result *= base;
    exponent >>= 1;
    // Skips the last squaring, whose result would go unused and could be very large. For exponent
    // 5 (binary 101): result b, base b^2; then base b^4; then result b * b^4 = b^5 and the loop
    // stops.
    if (exponent != 0) base *= base;
  }
  return make_integer(std::move(result));
}

integer::operator int() const {
  return saturated_value<int>(impl_->value);
}
integer::operator long() const {
  return saturated_value<long>(impl_->value);
}
// Unlike int and long, this throws std::range_error for a negative value instead of going through
// saturated_value.
integer::operator unsigned long() const {
  return low_bits_value(impl_->value);
}
integer::operator float() const {
  return impl_->value.convert_to<float>();
}
integer::operator double() const {
  return impl_->value.convert_to<double>();
}

std::string integer::str() const {
  return impl_->value.str();
}

std::ostream& operator<<(std::ostream& out, const integer& value) {
  return out << value.impl().value;
}

std::istream& operator>>(std::istream& in, integer& value) {
  // Read into a temporary so that a refused text leaves the target unchanged.
  BoostInteger read;
  in >> read;
  if (!in.fail()) value = make_integer(std::move(read));
  return in;
}

}  // namespace dravo

// Hashes the low bits of the magnitude; abs is needed because low_bits_value throws on negatives.
// So v and -v share a hash, and equal integers always hash equal.
std::size_t std::hash<dravo::integer>::operator()(const dravo::integer& value) const {
  return dravo::low_bits_value(abs(value.impl().value));
}
