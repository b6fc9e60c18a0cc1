/*
 * Implements dravo::rational in two forms: a value whose lowest-terms numerator and denominator
 * fit within +-(2^63 - 1) sits in two long long fields, and any other sits in a heap Boost
 * cpp_rational. Every result is formed in rational_access::make, so arithmetic either finishes in
 * 128-bit integers on the fields or goes through Boost and comes back through make. Because each
 * value has one form, equality compares fields and a small value never equals a big one. The file
 * also supplies normalised_fraction and the value hashes.
 */
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "core/hash.hpp"
#include "core/number_value_hash.hpp"
#include "core/numbers_impl.hpp"

namespace dravo {

namespace {

using Impl = rational::rational_impl;

// Boost integer division truncates toward zero: 7/2 gives 3 and -7/2 gives -3.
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
  // Worked: 0.75 gives significand 0.75 and exponent 0; scaled by 2^53 it is 3*2^51, the exponent
  // becomes -53, so the pair 3*2^51 over 2^53 reduces to 3/4.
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

// Example: 3 and -6 become -3 and 6, which Boost reduces to -1/2. The zero test runs first, so a
// zero denominator always raises this domain_error.
BoostRational normalised_fraction(BoostInteger numerator, BoostInteger denominator) {
  if (denominator.is_zero()) throw std::domain_error("bad rational: zero denominator");
  if (denominator.sign() < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  return BoostRational(numerator, denominator);
}

// ------------------------------------------------------------ the two forms

namespace {

using Wide = __int128;

// The bound is symmetric and leaves out -2^63, so negating any held numerator cannot overflow
// (unary minus, the reciprocal in division, the subtrahend in operator-).
constexpr long long kSmallLimit = std::numeric_limits<long long>::max();

bool small_enough(Wide value) {
  return value >= -Wide{kSmallLimit} && value <= Wide{kSmallLimit};
}

bool small_enough(const BoostInteger& value) {
  return value >= -kSmallLimit && value <= kSmallLimit;
}

unsigned long long magnitude(long long value) {
  return value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                   : static_cast<unsigned long long>(value);
}

unsigned long long gcd(unsigned long long a, unsigned long long b) {
  while (b != 0) {
    const unsigned long long rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

// Gives |value| mod modulus. Negating in unsigned 128 bits also covers the most negative value,
// and the remainder fits 64 bits because the modulus does.
unsigned long long wide_magnitude_mod(Wide value, unsigned long long modulus) {
  const unsigned __int128 m =
      value < 0 ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  return static_cast<unsigned long long>(m % modulus);
}

}  // namespace

BoostRational rational_access::value(const rational& number) {
  if (number.impl_) return number.impl_->value;
  // Held in lowest terms already.
  return BoostRational(BoostInteger(number.numerator_), BoostInteger(number.denominator_));
}

std::size_t rational_access::value_hash(const rational& number) {
  if (!number.impl_) {
    return hash_combine(static_cast<std::uint64_t>(number.numerator_),
                        static_cast<std::uint64_t>(number.denominator_));
  }
  // The lowest 64 bits of each part, and the sign; a value held this way is
  // never equal to one held in place.
  const BoostInteger& numerator = boost::multiprecision::numerator(number.impl_->value);
  const BoostInteger& denominator = boost::multiprecision::denominator(number.impl_->value);
  // abs first, because low_bits_value refuses a negative value with std::range_error.
  const std::uint64_t magnitude_bits = low_bits_value(abs(numerator));
  return hash_combine(hash_combine(numerator.sign() < 0 ? 1 : 0, magnitude_bits),
                      low_bits_value(denominator));
}

// Boost already holds the value in lowest terms with a positive denominator, so the fields take
// its parts as they are. Example: 2^63/1 has a numerator just past the limit and goes to impl_.
rational rational_access::make(BoostRational value) {
  rational result;
  const BoostInteger& numerator = boost::multiprecision::numerator(value);
  const BoostInteger& denominator = boost::multiprecision::denominator(value);
  if (small_enough(numerator) && small_enough(denominator)) {
    result.numerator_ = numerator.convert_to<long long>();
    result.denominator_ = denominator.convert_to<long long>();
  } else {
    result.impl_.reset(new Impl(std::move(value)));
  }
  return result;
}

rational::rational() = default;
rational::rational(int value) : numerator_(value) {}
// With a 64-bit long, only the most negative value lies outside +-(2^63 - 1), so only it is sent
// through make_rational to impl_.
rational::rational(long value) : numerator_(value) {
  if (value == std::numeric_limits<long>::min()) *this = make_rational(BoostRational(value));
}
rational::rational(unsigned long value) {
  *this = make_rational(BoostRational(value));
}
rational::rational(const integer& value) {
  *this = make_rational(BoostRational(value.impl().value));
}
rational::rational(const integer& numerator, const integer& denominator) {
  *this = make_rational(normalised_fraction(numerator.impl().value, denominator.impl().value));
}
rational::rational(std::string text) {
  *this = make_rational(parse_fraction_text(text));
}
rational::rational(const char* text) {
  *this = make_rational(parse_fraction_text(text));
}
rational::rational(double value) {
  *this = make_rational(exact_value(value));
}
// Ownership is taken at once, so the passed object is deleted even if make_rational throws. Its
// value is moved out and formed again, so a small value ends up in place.
rational::rational(rational_impl* impl) {
  std::unique_ptr<rational_impl> owned(impl);
  *this = make_rational(std::move(owned->value));
}
rational::rational(const rational& other)
    : numerator_(other.numerator_),
      denominator_(other.denominator_),
      impl_(other.impl_ ? new Impl(*other.impl_) : nullptr) {}
// Resets the source to 0/1, so that once its impl_ has moved away it still holds a valid small
// value.
rational::rational(rational&& other) noexcept
    : numerator_(other.numerator_),
      denominator_(other.denominator_),
      impl_(std::move(other.impl_)) {
  other.numerator_ = 0;
  other.denominator_ = 1;
}

// When both sides are big, the existing allocation is reused rather than a new impl being made.
rational& rational::operator=(const rational& other) {
  if (this == &other) return *this;
  if (other.impl_) {
    if (impl_) {
      impl_->value = other.impl_->value;
    } else {
      impl_.reset(new Impl(*other.impl_));
    }
  } else {
    impl_.reset();
  }
  numerator_ = other.numerator_;
  denominator_ = other.denominator_;
  return *this;
}

rational& rational::operator=(rational&& other) noexcept {
  // Without this check, moving impl_ into itself and then zeroing the fields would turn a small
  // value into 0.
  if (this == &other) return *this;
  impl_ = std::move(other.impl_);
  numerator_ = other.numerator_;
  denominator_ = other.denominator_;
  other.numerator_ = 0;
  other.denominator_ = 1;
  return *this;
}

rational::~rational() = default;

integer rational::numerator() const {
  if (!impl_) return integer(static_cast<long>(numerator_));
  return make_integer(boost::multiprecision::numerator(impl_->value));
}
integer rational::denominator() const {
  if (!impl_) return integer(static_cast<long>(denominator_));
  return make_integer(boost::multiprecision::denominator(impl_->value));
}

// Small operands are computed in 128 bits, reduced as the exact Boost
// arithmetic does, and kept in place when the result fits; anything else goes
// through Boost.

namespace {

// a/b + c/d in lowest terms, b and d positive; false when it does not fit.
bool small_sum(long long a, long long b, long long c, long long d, long long& numerator,
               long long& denominator) {
  // Worked: 1/6 + 1/10 gives g = 2, b_part = 3, d_part = 5, n = 5 + 3 = 8, h = gcd(8 mod 2, 2) =
  // 2, so n = 4 and den = 3*(10/2) = 15, which is 4/15. Only factors of g can be shared by n and
  // the denominator, so h is sought among them.
  const unsigned long long g =
      gcd(static_cast<unsigned long long>(b), static_cast<unsigned long long>(d));
  const long long b_part = static_cast<long long>(static_cast<unsigned long long>(b) / g);
  const long long d_part = static_cast<long long>(static_cast<unsigned long long>(d) / g);
  Wide n = Wide{a} * d_part + Wide{c} * b_part;
  const unsigned long long h = n == 0 ? g : gcd(wide_magnitude_mod(n, g), g);
  n /= static_cast<Wide>(h);
  const Wide den = Wide{b_part} * (d / static_cast<long long>(h));
  if (n == 0) {
    numerator = 0;
    denominator = 1;
    return true;
  }
  if (!small_enough(n) || !small_enough(den)) return false;
  numerator = static_cast<long long>(n);
  denominator = static_cast<long long>(den);
  return true;
}

// (a/b) * (c/d) in lowest terms, b and d positive; false when it does not fit.
bool small_product(long long a, long long b, long long c, long long d, long long& numerator,
                   long long& denominator) {
  // A zero factor gives 0/1, the one form of zero.
  if (a == 0 || c == 0) {
    numerator = 0;
    denominator = 1;
    return true;
  }
  // Both operands are in lowest terms, so removing gcd(a, d) and gcd(c, b) leaves the product in
  // lowest terms. Worked: (4/9)*(3/8) gives g1 = 4, g2 = 3, n = 1 and den = 3*2 = 6.
  const unsigned long long g1 = gcd(magnitude(a), static_cast<unsigned long long>(d));
  const unsigned long long g2 = gcd(magnitude(c), static_cast<unsigned long long>(b));
  const Wide n = Wide{a / static_cast<long long>(g1)} * (c / static_cast<long long>(g2));
  const Wide den = Wide{b / static_cast<long long>(g2)} * (d / static_cast<long long>(g1));
  if (!small_enough(n) || !small_enough(den)) return false;
  numerator = static_cast<long long>(n);
  denominator = static_cast<long long>(den);
  return true;
}

}  // namespace

// The 128-bit path runs only when both operands are small and the sum fits; otherwise Boost adds
// and make_rational picks the form.
rational rational::operator+(const rational& other) const {
  rational result;
  if (!impl_ && !other.impl_ &&
      small_sum(numerator_, denominator_, other.numerator_, other.denominator_, result.numerator_,
                result.denominator_)) {
    return result;
  }
  return make_rational(
      BoostRational(rational_access::value(*this) + rational_access::value(other)));
}
rational rational::operator-(const rational& other) const {
  rational result;
  if (!impl_ && !other.impl_ &&
      small_sum(numerator_, denominator_, -other.numerator_, other.denominator_, result.numerator_,
                result.denominator_)) {
    return result;
  }
  return make_rational(
      BoostRational(rational_access::value(*this) - rational_access::value(other)));
}
rational rational::operator*(const rational& other) const {
  rational result;
  if (!impl_ && !other.impl_ &&
      small_product(numerator_, denominator_, other.numerator_, other.denominator_,
                    result.numerator_, result.denominator_)) {
    return result;
  }
  return make_rational(
      BoostRational(rational_access::value(*this) * rational_access::value(other)));
}
rational rational::operator/(const rational& other) const {
  // Zero is always held small as 0/1, so this test meets any zero divisor before any work.
  if (!other.impl_ && other.numerator_ == 0) throw std::overflow_error("Divide by zero.");
  rational result;
  if (!impl_ && !other.impl_) {
    // Multiply by the reciprocal, its sign moved to the numerator.
    const bool negative = other.numerator_ < 0;
    // Example: dividing by -2/3 multiplies by -3/2, which keeps d positive as small_product needs.
    const long long c = negative ? -other.denominator_ : other.denominator_;
    const long long d = negative ? -other.numerator_ : other.numerator_;
    if (small_product(numerator_, denominator_, c, d, result.numerator_, result.denominator_)) {
      return result;
    }
  }
  const BoostRational divisor = rational_access::value(other);
  check_divisor(divisor);
  return make_rational(BoostRational(rational_access::value(*this) / divisor));
}

rational& rational::operator+=(const rational& other) {
  return *this = *this + other;
}
rational& rational::operator-=(const rational& other) {
  return *this = *this - other;
}
rational& rational::operator*=(const rational& other) {
  return *this = *this * other;
}
rational& rational::operator/=(const rational& other) {
  // The quotient is made first: a failure keeps the value.
  return *this = *this / other;
}

rational& rational::operator++() {
  return *this += rational(1);
}
rational& rational::operator--() {
  return *this -= rational(1);
}
rational rational::operator++(int) {
  rational before(*this);
  *this += rational(1);
  return before;
}
rational rational::operator--(int) {
  rational before(*this);
  *this -= rational(1);
  return before;
}
rational rational::operator-() const {
  if (!impl_) {
    rational result;
    result.numerator_ = -numerator_;
    result.denominator_ = denominator_;
    return result;
  }
  return make_rational(BoostRational(-impl_->value));
}

// Every value has one form, so a small and a big value always differ.
bool rational::operator==(const rational& other) const {
  // Lowest terms and a positive denominator give each small value a single field pair, so equal
  // values have equal fields.
  if (!impl_ && !other.impl_) {
    return numerator_ == other.numerator_ && denominator_ == other.denominator_;
  }
  if (!impl_ || !other.impl_) return false;
  return impl_->value == other.impl_->value;
}
bool rational::operator!=(const rational& other) const {
  return !(*this == other);
}
bool rational::operator<(const rational& other) const {
  if (!impl_ && !other.impl_) {
    // Each product is below 2^126 and so fits 128 bits, and positive denominators keep the order.
    // Worked: 1/3 < 2/5 because 5 < 6.
    return Wide{numerator_} * other.denominator_ < Wide{other.numerator_} * denominator_;
  }
  return rational_access::value(*this) < rational_access::value(other);
}
bool rational::operator>(const rational& other) const {
  return other < *this;
}
bool rational::operator<=(const rational& other) const {
  return !(other < *this);
}
bool rational::operator>=(const rational& other) const {
  return !(*this < other);
}

rational::operator int() const {
  return saturated_value<int>(truncated_quotient(rational_access::value(*this)));
}
rational::operator long() const {
  // In place, C++ division already truncates toward zero, and the quotient is no larger in
  // magnitude than the numerator, so it needs no saturation: -7/2 gives -3.
  if (!impl_) return numerator_ / denominator_;
  return saturated_value<long>(truncated_quotient(impl_->value));
}
rational::operator unsigned long() const {
  // -1/2 truncates to 0 and returns 0; a quotient of -1 or below makes low_bits_value throw
  // std::range_error.
  return low_bits_value(truncated_quotient(rational_access::value(*this)));
}
rational::operator float() const {
  return rational_access::value(*this).convert_to<float>();
}
rational::operator double() const {
  return rational_access::value(*this).convert_to<double>();
}

std::string rational::str() const {
  return rational_access::value(*this).str();
}

std::ostream& operator<<(std::ostream& out, const rational& value) {
  return out << rational_access::value(value);
}

std::size_t NumberValueHash::operator()(const integer& value) const {
  return std::hash<integer>()(value);
}

// Hashes both parts, while std::hash<rational> below maps 1/3 and 2/3 alike to 0.
std::size_t NumberValueHash::operator()(const rational& value) const {
  return rational_access::value_hash(value);
}

}  // namespace dravo

// abs makes a value and its negation hash alike: 7/2 and -7/2 both give 3.
std::size_t std::hash<dravo::rational>::operator()(const dravo::rational& value) const {
  // The whole part of the magnitude: every value in [0, 1) hashes to 0.
  return dravo::low_bits_value(
      abs(dravo::truncated_quotient(dravo::rational_access::value(value))));
}
