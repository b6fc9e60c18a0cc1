/*
 * integer is an arbitrary-precision whole number. These tests pin its behaviour: exact arithmetic
 * with division that truncates toward zero, division by zero raising an error, saturating or
 * wrapping conversions, a hash that ignores sign, parsing text with hex and octal prefixes, and
 * stream input and output that honour format flags.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "core/numbers.hpp"

namespace dravo {
namespace {

// Records a test failure if the call returns normally. If it throws the given exception type, its
// what() text must equal text exactly.
template <typename Exception, typename Call>
void expect_failure(Call&& call, const std::string& text) {
  try {
    call();
    ADD_FAILURE() << "expected the failure \"" << text << "\"";
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), text);
  }
}

integer two_to(unsigned long exponent) {
  return integer(2).pow(exponent);
}

TEST(Integer, ArithmeticIsExactAndDivisionTruncates) {
  // Division truncates toward zero: 7 / -2 is -3.5, truncated to -3 (not -4).
  EXPECT_EQ(integer(7) / integer(-2), integer(-3));
  EXPECT_EQ(integer(-7) / integer(2), integer(-3));
  EXPECT_EQ((two_to(100) + integer(1)) - two_to(100), integer(1));
  EXPECT_EQ(two_to(100).str(), "1267650600228229401496703205376");
  EXPECT_EQ(integer(0).pow(0), integer(1));
  EXPECT_EQ(integer(-3).pow(3), integer(-27));
  expect_failure<std::overflow_error>([] { integer(5) / integer(0); }, "Integer Division by zero.");
  integer kept(5);
  // A failed /= throws before changing the left operand, which keeps 5.
  expect_failure<std::overflow_error>([&] { kept /= integer(0); }, "Integer Division by zero.");
  EXPECT_EQ(kept, integer(5));
}

TEST(Integer, IncrementsAndNegation) {
  integer value(4);
  EXPECT_EQ(value++, integer(4));
  EXPECT_EQ(value, integer(5));
  EXPECT_EQ(value--, integer(5));
  EXPECT_EQ(--value, integer(3));
  // Negating zero, or subtracting equal values, prints as 0 with no sign.
  EXPECT_EQ((-integer(0)).str(), "0");
  EXPECT_EQ((integer(3) - integer(3)).str(), "0");
}

TEST(Integer, CopiesAreIndependent) {
  integer original(10);
  integer copy(original);
  integer assigned;
  assigned = original;
  original += integer(1);
  EXPECT_EQ(copy, integer(10));
  EXPECT_EQ(assigned, integer(10));
}

TEST(Integer, ConversionsSaturateOrKeepLowBits) {
  // Conversions to signed types saturate: 2^70 becomes the largest long and -2^70 the smallest.
  // Conversion to unsigned long keeps the low 64 bits, so 2^64 + 5 gives 5. A negative value
  // throws range_error.
  EXPECT_EQ(static_cast<long>(two_to(70)), std::numeric_limits<long>::max());
  EXPECT_EQ(static_cast<long>(-two_to(70)), std::numeric_limits<long>::min());
  EXPECT_EQ(static_cast<int>(two_to(40)), std::numeric_limits<int>::max());
  EXPECT_EQ(static_cast<int>(integer(-42)), -42);
  EXPECT_EQ(static_cast<unsigned long>(two_to(64) + integer(5)), 5UL);
  EXPECT_EQ(static_cast<unsigned long>(integer(std::numeric_limits<unsigned long>::max())),
            std::numeric_limits<unsigned long>::max());
  expect_failure<std::range_error>([] { static_cast<unsigned long>(integer(-1)); },
                                   "Attempt to assign a negative value to an unsigned type.");
  EXPECT_EQ(static_cast<double>(two_to(60)), 1152921504606846976.0);
  EXPECT_EQ(static_cast<float>(integer(-3)), -3.0f);
}

TEST(Integer, HashIgnoresSignAndKeepsLowBits) {
  std::hash<integer> hash;
  // The hash uses the magnitude's low bits, so -5 and 5 share a hash and 2^64 + 7 hashes to 7.
  // Equality still tells 3 and -3 apart, so the set ends with 2 entries.
  EXPECT_EQ(hash(integer(-5)), hash(integer(5)));
  EXPECT_EQ(hash(integer(5)), 5U);
  EXPECT_EQ(hash(two_to(64) + integer(7)), 7U);
  std::unordered_set<integer> set{integer(3), integer(-3), integer(3)};
  EXPECT_EQ(set.size(), 2U);
}

TEST(IntegerText, FollowsTheIntegerTextRules) {
  // A 0x prefix reads hex and a leading 0 reads octal, so -010 is -8. Empty text, a lone minus
  // sign and a bare 0x all give 0.
  EXPECT_EQ(integer(std::string("0x1F")), integer(31));
  EXPECT_EQ(integer(std::string("-010")), integer(-8));
  EXPECT_EQ(integer(std::string("")), integer(0));
  EXPECT_EQ(integer(std::string("-")), integer(0));
  EXPECT_EQ(integer(std::string("0x")), integer(0));
  EXPECT_EQ(integer(std::string("-0")).str(), "0");
  EXPECT_EQ(integer(std::string("123456789012345678901234567890")).str(),
            "123456789012345678901234567890");
  const std::string unexpected = "Unexpected character encountered in input.";
  const std::string bad_content = "Unexpected content found while parsing character string.";
  // A plus sign, a letter after decimal digits or a trailing space fail as unexpected characters.
  // An invalid digit after an octal or hex prefix fails with the other message.
  expect_failure<std::runtime_error>([] { integer(std::string("12a")); }, unexpected);
  expect_failure<std::runtime_error>([] { integer(std::string("+1")); }, unexpected);
  expect_failure<std::runtime_error>([] { integer(std::string("1 ")); }, unexpected);
  expect_failure<std::runtime_error>([] { integer(std::string("09")); }, bad_content);
  expect_failure<std::runtime_error>([] { integer(std::string("0x1G")); }, bad_content);
}

TEST(IntegerText, StreamsWriteAndReadText) {
  std::ostringstream out;
  // Output follows the stream's format flags: hex, showpos, width, fill and left alignment.
  out << integer(-12) << ' ' << std::hex << integer(255) << ' ' << std::dec << std::showpos
      << integer(3) << std::noshowpos << '|' << std::setw(5) << integer(42) << '|' << std::left
      << std::setfill('*') << std::setw(4) << integer(7) << '|';
  EXPECT_EQ(out.str(), "-12 ff +3|   42|7***|");

  // Reading skips leading blanks and stops at the first non-digit, leaving "rest" in the stream.
  std::istringstream in("  -42rest");
  integer value(1);
  in >> value;
  EXPECT_EQ(value, integer(-42));
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "rest");

  // A read that finds no number sets failbit and leaves the target at its old value of 9.
  std::istringstream empty("abc");
  integer unchanged(9);
  empty >> unchanged;
  EXPECT_TRUE(empty.fail());
  EXPECT_EQ(unchanged, integer(9));
}

}  // namespace
}  // namespace dravo
