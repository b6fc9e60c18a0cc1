/*
 * Tests the exact rational type: sign and lowest-terms normalisation, arithmetic and its
 * division-by-zero failures, conversions to integers and floating point, hashing and stream
 * output. expect_failure requires a call to throw the given exception type with exactly the given
 * what() text. A call that returns normally is reported as a failure. Several tests cross 2^63,
 * checking that values, order and hashes agree whichever form the operands and results take.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/numbers.hpp"

namespace dravo {
namespace {

// An exception of another type is not caught, so it fails the test as an uncaught throw.
template <typename Exception, typename Call>
void expect_failure(Call&& call, const std::string& text) {
  try {
    call();
    ADD_FAILURE() << "expected the failure \"" << text << "\"";
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), text);
  }
}

rational fraction(long n, long d) {
  return rational(integer(n), integer(d));
}

TEST(Rational, PairsAreNormalisedWithThePositiveDenominator) {
  struct Case {
    long numerator, denominator;
    const char* text;
  };
  // Results keep a positive denominator in lowest terms. 10/4 gives 5/2, 0/-3 prints as 0, and
  // -4/-6 gives 2/3.
  for (const Case& c : {Case{10, 4, "5/2"}, Case{0, -3, "0"}, Case{1, -2, "-1/2"},
                        Case{-4, -6, "2/3"}, Case{6, -4, "-3/2"}, Case{-9, 3, "-3"}}) {
    const rational value = fraction(c.numerator, c.denominator);
    EXPECT_EQ(value.str(), c.text) << c.numerator << "/" << c.denominator;
    EXPECT_GT(value.denominator(), integer(0));
  }
  EXPECT_EQ(fraction(1, -2).numerator(), integer(-1));
  EXPECT_EQ(fraction(1, -2).denominator(), integer(2));
  expect_failure<std::domain_error>([] { fraction(1, 0); }, "bad rational: zero denominator");
}

TEST(Rational, ArithmeticStaysNormalised) {
  EXPECT_EQ((fraction(1, 2) / fraction(-1, 3)).str(), "-3/2");
  EXPECT_EQ((fraction(1, 6) + fraction(1, 3)).str(), "1/2");
  EXPECT_EQ((fraction(1, 2) - fraction(1, 2)).str(), "0");
  EXPECT_EQ((fraction(-2, 3) * fraction(-3, 4)).str(), "1/2");
  EXPECT_EQ((-fraction(3, 4)).str(), "-3/4");
  EXPECT_EQ((-rational(0)).str(), "0");
  // Dividing by a zero rational throws overflow_error, while a zero denominator at construction
  // throws domain_error.
  expect_failure<std::overflow_error>([] { rational(1) / rational(0); }, "Divide by zero.");

  // A failed /= leaves the value at 3/2. Postfix ++ returns the old value.
  rational kept = fraction(3, 2);
  expect_failure<std::overflow_error>([&] { kept /= rational(0); }, "Divide by zero.");
  EXPECT_EQ(kept, fraction(3, 2));
  kept *= fraction(2, 3);
  EXPECT_EQ(kept, rational(1));
  EXPECT_EQ(kept++, rational(1));
  EXPECT_EQ(kept, rational(2));
  EXPECT_EQ(--kept, rational(1));
}

TEST(Rational, ComparisonAndCopies) {
  EXPECT_LT(fraction(1, 3), fraction(1, 2));
  EXPECT_GT(fraction(-1, 3), fraction(-1, 2));
  EXPECT_EQ(fraction(2, 4), fraction(1, 2));
  EXPECT_NE(fraction(1, 3), fraction(1, 2));
  rational original = fraction(1, 3);
  rational copy(original);
  original += rational(1);
  EXPECT_EQ(copy, fraction(1, 3));
}

TEST(Rational, ConversionsTruncateTowardZero) {
  // Casts truncate toward zero (-7/2 gives -3) and saturate at long's limits for ±2^70. For
  // unsigned long, 2^64+5 wraps to 5 and -1/2 truncates to 0. -3/2 truncates to -1, and that
  // throws.
  EXPECT_EQ(static_cast<int>(fraction(-7, 2)), -3);
  EXPECT_EQ(static_cast<long>(fraction(7, 2)), 3);
  EXPECT_EQ(static_cast<long>(rational(integer(2).pow(70))), std::numeric_limits<long>::max());
  EXPECT_EQ(static_cast<long>(rational(-integer(2).pow(70))), std::numeric_limits<long>::min());
  EXPECT_EQ(static_cast<unsigned long>(fraction(-1, 2)), 0UL);
  EXPECT_EQ(static_cast<unsigned long>(rational(integer(2).pow(64) + integer(5))), 5UL);
  expect_failure<std::range_error>([] { static_cast<unsigned long>(fraction(-3, 2)); },
                                   "Attempt to assign a negative value to an unsigned type.");
}

// Values are held in 64 bits while they fit and in big numbers beyond: every
// result must be the same exact value whichever side its operands and it
// fall on, and values that meet again on the small side must compare equal.
TEST(Rational, ResultsCrossingSixtyFourBitsStayExact) {
  const integer big_limit = integer(2).pow(63) - 1;  // the largest small part
  const rational max(big_limit);
  const rational min = -max;
  const rational over = max + rational(1);  // 2^63: big
  EXPECT_EQ(over.str(), "9223372036854775808");
  EXPECT_EQ(over - rational(1), max);
  EXPECT_EQ((min - rational(1)).str(), "-9223372036854775808");
  EXPECT_EQ(min - rational(1) + rational(1), min);
  // max*max passes 64 bits in the middle of the expression; dividing back must return exactly to
  // max.
  EXPECT_EQ((max * max / max), max);
  EXPECT_EQ((max * rational(2)).str(), "18446744073709551614");
  EXPECT_EQ(rational(std::numeric_limits<long>::min()).str(), "-9223372036854775808");
  EXPECT_EQ(static_cast<long>(rational(std::numeric_limits<long>::min())),
            std::numeric_limits<long>::min());
  // Negating long's minimum gives 2^63, which no long can hold.
  EXPECT_EQ(-rational(std::numeric_limits<long>::min()), over);

  // Denominators past 64 bits and back.
  const rational tiny = rational(1) / max;
  // Halving 1/(2^63-1) gives the denominator 2(2^63-1) = 18446744073709551614, past 64 bits.
  EXPECT_EQ((tiny / rational(2)).str(), "1/18446744073709551614");
  EXPECT_EQ(tiny / rational(2) * rational(2), tiny);
  EXPECT_EQ(fraction(1, 3) + fraction(1, 6), fraction(1, 2));
  EXPECT_EQ(tiny + fraction(1, 3) - fraction(1, 3), tiny);
  const rational odd = rational(3) / max;  // 3/(2^63 - 1), in lowest terms
  EXPECT_EQ(odd * (max / rational(3)), rational(1));

  // Order and hash across the two forms.
  for (const auto& [low, high] :
       std::vector<std::pair<rational, rational>>{{max, over},
                                                  {min - rational(1), min},
                                                  {tiny / rational(2), tiny},
                                                  {fraction(-1, 2), tiny},
                                                  {fraction(1, 3), fraction(1, 2)}}) {
    EXPECT_LT(low, high) << low << " " << high;
    EXPECT_GT(high, low);
    EXPECT_LE(low, high);
    EXPECT_NE(low, high);
  }
  std::hash<rational> hash;
  EXPECT_EQ(hash(over - rational(1)), hash(max));
  // The hash is the whole part of the magnitude, so 2^63 hashes to itself as an unsigned 64-bit
  // value.
  EXPECT_EQ(hash(over), 9223372036854775808UL);

  // A moved-from value is 0 and can be used again.
  rational moved = fraction(5, 2);
  rational target = std::move(moved);
  EXPECT_EQ(target, fraction(5, 2));
  EXPECT_EQ(moved, rational(0));  // NOLINT(bugprone-use-after-move)
  moved += over;
  EXPECT_EQ(moved, over);
  // Moving from a big value must leave the target equal to it too.
  rational big_moved = over;
  target = std::move(big_moved);
  EXPECT_EQ(target, over);
}

// The double of a fraction is the nearest one: no neighbour is closer.
TEST(Rational, DoubleConversionIsNearest) {
  for (const rational& value : {fraction(1, 3), fraction(-2, 7), fraction(1, 10),
                                fraction(123456789, 1000), rational(integer(2).pow(80) + 1)}) {
    const double converted = static_cast<double>(value);
    // The error is exact in rationals. Each adjacent double must be at least as far from the
    // value.
    const rational error = rational(converted) - value;
    for (double neighbour :
         {std::nextafter(converted, -INFINITY), std::nextafter(converted, INFINITY)}) {
      const rational other = rational(neighbour) - value;
      EXPECT_LE(error < rational(0) ? -error : error, other < rational(0) ? -other : other)
          << value;
    }
  }
  EXPECT_EQ(static_cast<float>(fraction(1, 4)), 0.25f);
}

TEST(Rational, DoublesKeepTheirExactBinaryValue) {
  EXPECT_EQ(rational(0.5), fraction(1, 2));
  EXPECT_EQ(rational(-0.0).str(), "0");
  EXPECT_EQ(rational(3.0), rational(3));
  EXPECT_EQ(rational(-1e20), rational(integer(std::string("-100000000000000000000"))));
  EXPECT_NE(rational(0.1), fraction(1, 10));
  // 0.1's exact binary value has denominator 2^55, and the smallest subnormal is 2^-1074.
  EXPECT_EQ(rational(0.1).denominator(), integer(2).pow(55));
  EXPECT_NE(rational(1e-5), fraction(1, 100000));
  EXPECT_EQ(rational(std::numeric_limits<double>::denorm_min()).denominator(),
            integer(2).pow(1074));
  const std::string non_finite = "Cannot convert a non-finite number to an integer.";
  // Infinities and NaN throw the integer-conversion message.
  expect_failure<std::runtime_error>([] { rational(double(INFINITY)); }, non_finite);
  expect_failure<std::runtime_error>([] { rational(double(NAN)); }, non_finite);
}

TEST(Rational, HashIsTheWholePartOfTheMagnitude) {
  std::hash<rational> hash;
  // Both 1/3 and 0 hash as 0, and ±7/2 both hash as 3. Values within one unit therefore collide.
  EXPECT_EQ(hash(fraction(1, 3)), hash(rational(0)));
  EXPECT_EQ(hash(fraction(-7, 2)), hash(fraction(7, 2)));
  EXPECT_EQ(hash(fraction(7, 2)), 3U);
  EXPECT_EQ(hash(fraction(2, 4)), hash(fraction(1, 2)));
}

TEST(Rational, TextHonoursStreamFlags) {
  std::ostringstream out;
  out << rational(5) << ' ' << fraction(-3, 4) << ' ' << rational(0) << ' ' << std::showpos
      << fraction(3, 4) << std::noshowpos << ' ' << std::hex << fraction(255, 16) << std::dec << '|'
      << std::setw(6) << fraction(1, 2) << '|' << std::left << std::setw(5) << fraction(1, 2)
      << '|';
  // showpos and hex apply to the numerator and denominator alike, so 255/16 prints as ff/10. setw
  // pads the whole fraction text, right or left, not each part.
  EXPECT_EQ(out.str(), "5 -3/4 0 +3/+4 ff/10|   1/2|1/2  |");
}

}  // namespace
}  // namespace dravo
