/*
 * Works out how many decimal places a rational needs from the powers of 2 and 5 in its
 * denominator. That count then drives the finite-decimal test, the digit-for-digit writer and the
 * choice between keeping a value and rounding it.
 */
#include "core/decimal_text.hpp"

#include <limits>
#include <ostream>
#include <string>

#include "core/numbers_impl.hpp"

namespace dravo {

namespace {

// One below the largest unsigned long, so that the limit + 1 that decimal_places returns for "no
// form" still fits.
constexpr unsigned long kNoLimit = std::numeric_limits<unsigned long>::max() - 1;

}  // namespace

unsigned long decimal_places(const rational& value, unsigned long limit) {
  BoostInteger rest = boost::multiprecision::denominator(rational_access::value(value));
  if (rest == 1) return 0;
  // 10^places is a multiple of 2^twos * 5^fives when places >= both.
  const unsigned long twos = boost::multiprecision::lsb(rest);
  if (twos > limit) return limit + 1;
  rest >>= twos;
  unsigned long fives = 0;
  while (rest != 1) {
    // A factor other than 2 or 5 means no finite form; for denominator 3, rest % 5 is 2 and limit
    // + 1 comes back.
    if (fives == limit || rest % 5 != 0) return limit + 1;
    rest /= 5;
    ++fives;
  }
  // For denominator 40 = 2^3 * 5, twos is 3 and fives is 1, so 1/40 needs 3 places: 0.025.
  return twos > fives ? twos : fives;
}

bool has_finite_decimal(const rational& value) {
  return decimal_places(value, kNoLimit) <= kNoLimit;
}

void write_finite_decimal(std::ostream& out, const rational& value, unsigned long min_places) {
  const unsigned long exact = decimal_places(value, kNoLimit);
  const unsigned long places = exact > min_places ? exact : min_places;
  const rational magnitude = value < rational(0) ? -value : value;
  // An integer, since 10^places is a multiple of the denominator.
  std::string digits = (magnitude * rational(integer(10).pow(places))).numerator().str();
  // Pads with leading zeros so there is a digit before the point: 0.05 with 2 places gives "5",
  // padded to "005", written "0.05".
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  if (value < rational(0)) out << '-';
  const std::size_t point = digits.size() - places;
  out << digits.substr(0, point);
  if (places > 0) out << '.' << digits.substr(point);
}

rational decimal_approximation(const rational& value, unsigned long places) {
  return has_finite_decimal(value) ? value : round(value, places);
}

}  // namespace dravo
