#include "plan_decimals.hpp"

#include <ostream>
#include <string>

namespace dravo::tool {

namespace {

// The number of times `factor` divides `value`, which it leaves divided.
unsigned strip_factor(integer& value, int factor) {
  unsigned count = 0;
  while (value / factor * factor == value) {
    value /= factor;
    ++count;
  }
  return count;
}

// The smallest number of decimal places that writes `value` exactly; its
// decimal must end.
unsigned exact_places(const rational& value) {
  integer rest = value.denominator();
  const unsigned twos = strip_factor(rest, 2);
  const unsigned fives = strip_factor(rest, 5);
  return twos > fives ? twos : fives;
}

// |value| times 10^places, rounded half up to an integer.
integer scaled_magnitude(const rational& value, unsigned places) {
  const rational scaled =
      (value < rational(0) ? -value : value) * rational(integer(10).pow(places));
  return (scaled.numerator() * 2 + scaled.denominator()) / (scaled.denominator() * 2);
}

// `scaled` / 10^places in decimal, without trailing zeros after the point.
std::string decimal_text(const integer& scaled, unsigned places) {
  std::string digits = scaled.str();
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  const std::size_t point = digits.size() - places;
  std::string fraction = digits.substr(point);
  fraction.erase(fraction.find_last_not_of('0') + 1);
  return fraction.empty() ? digits.substr(0, point) : digits.substr(0, point) + "." + fraction;
}

}  // namespace

bool decimal_ends(const rational& value) {
  integer rest = value.denominator();
  strip_factor(rest, 2);
  strip_factor(rest, 5);
  return rest == integer(1);
}

void write_decimal(std::ostream& out, const rational& value, unsigned places) {
  if (decimal_ends(value)) places = exact_places(value);
  const integer scaled = scaled_magnitude(value, places);
  if (value < rational(0) && scaled != integer(0)) out << '-';
  out << decimal_text(scaled, places);
}

}  // namespace dravo::tool
