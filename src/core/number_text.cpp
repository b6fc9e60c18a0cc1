// Readers of number text (fraction text "n/d" and decimal text "12.5"), the
// stream reader of rationals, and decimal rounding.

#include <algorithm>
#include <istream>
#include <stdexcept>

#include "core/decimal_text.hpp"
#include "core/numbers_impl.hpp"
#include "core/rounding.hpp"
#include "core/shown_text.hpp"

namespace dravo {

namespace {

// How the integer pieces of a fraction are read: with the integer text rules
// (0x hexadecimal, leading-0 octal) or as plain decimal digits.
enum class Digits { kIntegerText, kDecimal };

[[noreturn]] void throw_unparsable(const std::string& text) {
  throw std::runtime_error("Could not parse the string \"" + text +
                           "\" as a valid rational number.");
}

[[noreturn]] void throw_unexpected_character() {
  throw std::runtime_error("Unexpected character encountered in input.");
}

bool is_decimal_digit(char c) {
  return c >= '0' && c <= '9';
}

bool all_decimal_digits(const std::string& text) {
  for (char c : text) {
    if (!is_decimal_digit(c)) return false;
  }
  return true;
}

std::string without_leading_zeros(const std::string& text) {
  const auto first = text.find_first_not_of('0');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Plain decimal digits; leading zeros never switch to octal.
BoostInteger decimal_digits_value(const std::string& digits) {
  if (!all_decimal_digits(digits)) throw_unexpected_character();
  const std::string significant = without_leading_zeros(digits);
  return significant.empty() ? BoostInteger(0) : BoostInteger(significant);
}

// Decimal integer with an optional leading minus sign.
BoostInteger signed_decimal_value(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  BoostInteger value = decimal_digits_value(negative ? text.substr(1) : text);
  return negative ? BoostInteger(-value) : value;
}

BoostInteger integer_piece(const std::string& text, Digits digits) {
  return digits == Digits::kDecimal ? signed_decimal_value(text) : BoostInteger(text);
}

// Takes the longest run of characters that can belong to an integer piece:
// signs, decimal digits, x/X and, once an x has been seen, hexadecimal letters.
std::string scan_integer_piece(const std::string& text, std::size_t& position, bool& hex) {
  const std::size_t start = position;
  for (; position < text.size(); ++position) {
    const char c = text[position];
    const bool hex_letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (c == 'x' || c == 'X') {
      hex = true;
    } else if (!(c == '-' || c == '+' || is_decimal_digit(c) || (hex && hex_letter))) {
      break;
    }
  }
  return text.substr(start, position - start);
}

BoostRational fraction_value(const std::string& text, Digits digits) {
  std::size_t position = 0;
  bool hex = false;
  BoostInteger numerator = integer_piece(scan_integer_piece(text, position, hex), digits);
  BoostInteger denominator(1);
  if (position < text.size() && text[position] == '/') {
    ++position;
    denominator = integer_piece(scan_integer_piece(text, position, hex), digits);
  }
  if (position < text.size()) throw_unparsable(text);
  return normalised_fraction(std::move(numerator), std::move(denominator));
}

BoostInteger power_of_ten(unsigned long exponent) {
  return integer(10).pow(exponent).impl().value;
}

// Reads a run of 1 to 18 decimal digits at `position` (so it fits 64 bits).
bool short_digits(const std::string& text, std::size_t& position, long& value) {
  const std::size_t start = position;
  value = 0;
  while (position < text.size() && is_decimal_digit(text[position])) {
    if (position - start == 18) return false;
    value = value * 10 + (text[position++] - '0');
  }
  return position > start;
}

// Plain short number text ("12", "-3/4", "2.5", every digit run at most 18
// long), read without the general reader; false for any other text, which
// the general reader then reads or refuses.
bool short_number(const std::string& text, rational& value) {
  std::size_t position = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++position;
  long whole = 0;
  if (!short_digits(text, position, whole)) return false;
  if (position == text.size()) {
    value = rational(negative ? -whole : whole);
    return true;
  }
  const char separator = text[position++];
  const std::size_t digits_start = position;
  long part = 0;
  if (separator != '/' && separator != '.') return false;
  if (!short_digits(text, position, part) || position != text.size()) return false;
  if (separator == '/') {
    if (part == 0) return false;
    value = rational(negative ? -whole : whole) / rational(part);
    return true;
  }
  long scale = 1;
  for (std::size_t i = digits_start; i < position; ++i) scale *= 10;
  value = rational(whole) + rational(part) / rational(scale);
  if (negative) value = -value;
  return true;
}

}  // namespace

std::size_t decimal_digit_count(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), is_decimal_digit));
}

std::string digit_count_fault(const std::string& text, std::size_t most) {
  if (decimal_digit_count(text) <= most) return "";
  return "A number of more than " + std::to_string(most) + " digits: " + shown_text(text);
}

BoostRational parse_fraction_text(const std::string& text) {
  return fraction_value(text, Digits::kIntegerText);
}

namespace {

// Decimal text is read as decimal throughout ("010" is 10, "08.5" is 17/2), and
// a leading minus sign negates the whole value ("-1.5" is -3/2).
rational long_number_value(const std::string& text) {
  const auto point = text.find('.');
  if (point == std::string::npos || point + 1 == text.size()) {
    return make_rational(fraction_value(text, Digits::kDecimal));
  }
  std::string whole = text.substr(0, point);
  const bool negative = !whole.empty() && whole[0] == '-';
  if (negative) whole.erase(0, 1);
  BoostRational value(decimal_digits_value(whole));

  const std::string fraction = text.substr(point + 1);
  const std::string significant = without_leading_zeros(fraction);
  if (!significant.empty()) {
    if (!all_decimal_digits(significant)) {
      // Let the fraction reader name the fault ("1.2.3", "1.5x"); text that it
      // would accept as a fraction ("1.-5", "1.5/2") is still no decimal.
      fraction_value(significant, Digits::kDecimal);
      throw_unparsable(significant);
    }
    value += normalised_fraction(BoostInteger(significant), power_of_ten(fraction.size()));
  }
  return make_rational(negative ? BoostRational(-value) : value);
}

// Short text first: it is under every limit and needs no counting.
rational number_under_limit(const std::string& text, std::size_t most) {
  if (rational value; short_number(text, value)) return value;
  if (std::string fault = digit_count_fault(text, most); !fault.empty()) {
    throw std::range_error(fault);
  }
  return long_number_value(text);
}

}  // namespace

rational rational_from_string(const std::string& text) {
  return number_under_limit(text, kMostDecimalDigits);
}

rational rational_from_plan_text(const std::string& text) {
  return number_under_limit(text, kMostPlanTextDigits);
}

rational round(const rational& value, unsigned long digits) {
  // A value that already has at most `digits` decimal places is its own
  // rounding; returning it directly also spares building 10^digits for huge
  // precisions (a double's exact value always has a power-of-two denominator).
  if (decimal_places(value, digits) <= digits) return value;
  const BoostRational exact = rational_access::value(value);

  const BoostInteger scale = power_of_ten(digits);
  const BoostInteger& denominator = boost::multiprecision::denominator(exact);
  const BoostInteger scaled = boost::multiprecision::numerator(exact) * scale;
  BoostInteger lower = scaled / denominator;  // truncated toward zero
  BoostInteger remainder = scaled - lower * denominator;
  if (remainder.sign() < 0) {  // floor for negative values
    --lower;
    remainder += denominator;
  }
  // remainder / denominator is the distance above the lower neighbour; exactly
  // halfway goes to the upper one.
  if (remainder * 2 >= denominator) ++lower;
  return make_rational(normalised_fraction(std::move(lower), scale));
}

rational round(const rational& value) {
  return round(value, 0);
}

integer ceil(const rational& value) {
  // The quotient truncates toward zero: already the ceiling of a negative value.
  integer quotient = value.numerator() / value.denominator();
  if (value > rational(quotient)) ++quotient;
  return quotient;
}

std::istream& operator>>(std::istream& in, rational& value) {
  std::string word;
  if (in >> word) value = rational(word);
  return in;
}

}  // namespace dravo
