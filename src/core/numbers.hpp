#pragma once

// Exact numbers: dravo::integer (unbounded) and dravo::rational (normalised
// fraction, positive denominator). Both own a private implementation over
// Boost.Multiprecision, so this header stays free of Boost. An integer always
// allocates; a rational whose numerator and denominator fit 64 bits is held
// in place and computed without allocation, a bigger one allocates.
//
// Failures are the standard exceptions of the number library (overflow_error
// on division by zero, domain_error on a zero denominator, ...), not DravoErrors.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace dravo {

class integer {
 public:
  class integer_impl;

  integer();
  integer(int value);
  integer(long value);
  integer(unsigned long value);
  explicit integer(std::string text);
  explicit integer(integer_impl* impl);
  integer(const integer& other);
  integer& operator=(const integer& other);
  ~integer();

  integer operator+(const integer& other) const;
  integer operator-(const integer& other) const;
  integer operator*(const integer& other) const;
  integer operator/(const integer& other) const;  // truncates toward zero
  integer& operator+=(const integer& other);
  integer& operator-=(const integer& other);
  integer& operator*=(const integer& other);
  integer& operator/=(const integer& other);
  integer& operator++();
  integer& operator--();
  integer operator++(int);
  integer operator--(int);
  integer operator-() const;

  bool operator==(const integer& other) const;
  bool operator!=(const integer& other) const;
  bool operator<(const integer& other) const;
  bool operator>(const integer& other) const;
  bool operator<=(const integer& other) const;
  bool operator>=(const integer& other) const;

  integer pow(unsigned long exponent) const;

  explicit operator int() const;            // saturates
  explicit operator long() const;           // saturates
  explicit operator unsigned long() const;  // lowest 64 bits; negative throws
  explicit operator float() const;
  explicit operator double() const;

  std::string str() const;

  const integer_impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<integer_impl> impl_;
};

class rational {
 public:
  class rational_impl;

  rational();
  rational(int value);
  rational(long value);
  rational(unsigned long value);
  rational(const integer& value);
  rational(const integer& numerator, const integer& denominator);
  explicit rational(std::string text);
  explicit rational(const char* text);
  explicit rational(double value);  // exact base-2 value
  explicit rational(rational_impl* impl);
  rational(const rational& other);
  rational(rational&& other) noexcept;  // leaves 0 behind
  rational& operator=(const rational& other);
  rational& operator=(rational&& other) noexcept;
  ~rational();

  integer numerator() const;
  integer denominator() const;

  rational operator+(const rational& other) const;
  rational operator-(const rational& other) const;
  rational operator*(const rational& other) const;
  rational operator/(const rational& other) const;
  rational& operator+=(const rational& other);
  rational& operator-=(const rational& other);
  rational& operator*=(const rational& other);
  rational& operator/=(const rational& other);
  rational& operator++();
  rational& operator--();
  rational operator++(int);
  rational operator--(int);
  rational operator-() const;

  bool operator==(const rational& other) const;
  bool operator!=(const rational& other) const;
  bool operator<(const rational& other) const;
  bool operator>(const rational& other) const;
  bool operator<=(const rational& other) const;
  bool operator>=(const rational& other) const;

  explicit operator int() const;            // truncates toward zero, saturates
  explicit operator long() const;           // truncates toward zero, saturates
  explicit operator unsigned long() const;  // truncated quotient, lowest 64 bits
  explicit operator float() const;
  explicit operator double() const;

  std::string str() const;

 private:
  friend class rational_access;

  // A value whose lowest-terms numerator and denominator both lie within
  // +-(2^63 - 1) is held in numerator_ and denominator_ with impl_ empty;
  // any other value in impl_. Every value has exactly one form.
  long long numerator_ = 0;
  long long denominator_ = 1;
  std::unique_ptr<rational_impl> impl_;
};

std::ostream& operator<<(std::ostream& out, const integer& value);
std::ostream& operator<<(std::ostream& out, const rational& value);
std::istream& operator>>(std::istream& in, integer& value);
std::istream& operator>>(std::istream& in, rational& value);

// Decimal text ("0.01", "12.5", "-1.5") or, without a point, fraction text
// ("3/4"). Digits are always decimal ("010" is 10), unlike the integer text read
// by integer(std::string) and rational(std::string), where 010 is octal 8.
rational rational_from_string(const std::string& text);

// The value rounded to `digits` decimal places; halfway goes to the larger
// neighbour. A value with at most `digits` decimal places (the exact value of
// any double, for large enough `digits`) is returned as it is.
rational round(const rational& value, unsigned long digits);

// A hash of a rational's numerator and denominator, for tables keyed by
// values that may crowd into one unit (the times of timed facts, the bounds
// of their types): std::hash keeps the whole part alone, so every value in
// [0, 1) would share one bucket.
struct RationalValueHash {
  std::size_t operator()(const rational& value) const;
};

}  // namespace dravo

template <>
struct std::hash<dravo::integer> {
  std::size_t operator()(const dravo::integer& value) const;
};

template <>
struct std::hash<dravo::rational> {
  std::size_t operator()(const dravo::rational& value) const;
};
