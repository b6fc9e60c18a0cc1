/*
 * Tests reading and rounding of exact numbers. The rational text constructors and stream input
 * read each side of a fraction with the integer rules. rational_from_string and
 * rational_from_plan_text read decimal text and refuse text over a digit limit. round and ceil are
 * also covered. failure_of turns a call's exception into its message, so each refusal is compared
 * as exact text. Table-driven cases attach their input text to any failing expectation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "core/decimal_text.hpp"
#include "core/numbers.hpp"
#include "core/rounding.hpp"

namespace dravo {
namespace {

rational fraction(long n, long d) {
  return rational(integer(n), integer(d));
}

// Returns what() of any std::exception thrown. A call that returns normally gives "no failure",
// which no real message matches.
std::string failure_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

// Parse failures begin with this prefix, then quote the text that could not be read and end with a
// fixed phrase.
const char* const kUnparsable = "Could not parse the string \"";
const std::string kUnexpected = "Unexpected character encountered in input.";

TEST(FractionText, ReadsIntegerPiecesWithTheIntegerRules) {
  struct Case {
    const char* text;
    rational value;
  };
  // Each side follows integer rules. "0x10/4" is 16/4 = 4, and "010" is octal 8. An empty
  // numerator, or empty text, reads as 0. A negative denominator moves its sign to the numerator,
  // so 6/-4 becomes -3/2.
  for (const Case& c :
       {Case{"3/6", fraction(1, 2)}, Case{"-4", rational(-4)}, Case{"1/-2", fraction(-1, 2)},
        Case{"6/-4", fraction(-3, 2)}, Case{"0x10/4", rational(4)}, Case{"010", rational(8)},
        Case{"/5", rational(0)}, Case{"", rational(0)}}) {
    // The std::string and const char* constructors must agree on every case.
    EXPECT_EQ(rational(std::string(c.text)), c.value) << c.text;
    EXPECT_EQ(rational(c.text), c.value) << c.text;
  }
}

TEST(FractionText, RefusesMalformedText) {
  // An empty denominator reads as 0 and is refused as a zero denominator. A decimal point or a
  // trailing space is unparsable here. A leading plus fails the character check instead.
  EXPECT_EQ(failure_of([] { rational("1/"); }), "bad rational: zero denominator");
  EXPECT_EQ(failure_of([] { rational("1.5"); }),
            std::string(kUnparsable) + "1.5\" as a valid rational number.");
  EXPECT_EQ(failure_of([] { rational("1/2 "); }),
            std::string(kUnparsable) + "1/2 \" as a valid rational number.");
  EXPECT_EQ(failure_of([] { rational("+1"); }), kUnexpected);
}

TEST(FractionText, StreamReadsOneWord) {
  std::istringstream in("  7/2 next");
  rational value;
  in >> value;
  EXPECT_EQ(value, fraction(7, 2));
  EXPECT_EQ(in.get(), ' ');
  std::string word;
  in >> word;
  EXPECT_EQ(word, "next");

  // At end of input the read sets failbit and the target keeps its value. A word that cannot be
  // parsed throws instead, and the target again stays 5.
  rational unchanged(5);
  in >> unchanged;
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(unchanged, rational(5));

  std::istringstream refused("1.5");
  EXPECT_THROW(refused >> unchanged, std::runtime_error);
  EXPECT_EQ(unchanged, rational(5));
}

TEST(DecimalText, ReadsExactDecimalValues) {
  struct Case {
    const char* text;
    rational value;
  };
  for (const Case& c :
       {Case{"0.01", fraction(1, 100)}, Case{"12.5", fraction(25, 2)},
        Case{"1.05", fraction(21, 20)}, Case{".5", fraction(1, 2)}, Case{"007.25", fraction(29, 4)},
        Case{"2.50", fraction(5, 2)}, Case{"0.000", rational(0)}, Case{"3.000", rational(3)},
        Case{"10", rational(10)}, Case{"12", rational(12)}, Case{"3/4", fraction(3, 4)},
        Case{"08.5", fraction(17, 2)}}) {
    // Digits after the point become a power-of-ten denominator. "1.05" is 105/100 = 21/20, and
    // "007.25" is 725/100 = 29/4, with the leading zeros read as decimal. Fraction text such as
    // "3/4" still passes.
    EXPECT_EQ(rational_from_string(c.text), c.value) << c.text;
  }
}

// Short digit runs are read in 64 bits, longer ones by the general reader:
// both give the same exact value around the switch.
TEST(DecimalText, DigitRunsOfAnyLengthReadExactly) {
  // 10^18 has 19 digits, so these cases sit on both sides of the switch from 18-digit to 19-digit
  // runs, in whole parts, decimal places and fractions.
  const integer e18 = integer(10).pow(18);
  struct Case {
    const char* text;
    rational value;
  };
  for (const Case& c : {
           Case{"999999999999999999", rational(e18 - 1)},
           Case{"1000000000000000000", rational(e18)},
           Case{"-999999999999999999/3", rational(-(e18 - 1) / 3)},
           Case{"0.999999999999999999", rational(e18 - 1, e18)},
           Case{"0.0000000000000000001", rational(integer(1), e18 * 10)},
           Case{"123456789012345678.5", rational(integer(123456789012345678L) * 2 + 1, 2)},
           Case{"-2/4", fraction(-1, 2)},
           Case{"0/7", rational(0)},
       }) {
    EXPECT_EQ(rational_from_string(c.text), c.value) << c.text;
  }
  EXPECT_EQ(failure_of([] { rational_from_string("3/0"); }), "bad rational: zero denominator");
}

// Decimal text is decimal: no octal from leading zeros, and a leading minus
// sign negates the whole value rather than only its whole part.
TEST(DecimalText, LeadingZerosAndSignsKeepTheDecimalValue) {
  struct Case {
    const char* text;
    rational value;
  };
  for (const Case& c :
       {Case{"010", rational(10)}, Case{"09", rational(9)}, Case{"-010", rational(-10)},
        Case{"010/04", fraction(5, 2)}, Case{"-1.5", fraction(-3, 2)},
        Case{"-0.5", fraction(-1, 2)}, Case{"-.25", fraction(-1, 4)},
        Case{"-12.05", fraction(-241, 20)}, Case{"-3", rational(-3)}, Case{"-0.0", rational(0)}}) {
    // "-12.05" is -(12 + 5/100) = -241/20, not -12 + 0.05. "-0.0" is plain zero, and "010/04" is
    // 10/4 = 5/2.
    EXPECT_EQ(rational_from_string(c.text), c.value) << c.text;
  }
  // Integer text read directly keeps its own rules.
  EXPECT_EQ(integer(std::string("010")), integer(8));
  // Only rational_from_string treats leading zeros as decimal.
  EXPECT_EQ(rational(std::string("010")), rational(8));
}

TEST(DecimalText, RefusesMalformedText) {
  const auto unparsable = [](const std::string& text) {
    return std::string(kUnparsable) + text + "\" as a valid rational number.";
  };
  // A message quotes only the part the inner reader rejected. For "1.2.3" that is "2.3", after the
  // first point. "1.5x" and "0x10" fail on a character instead.
  EXPECT_EQ(failure_of([] { rational_from_string("5."); }), unparsable("5."));
  EXPECT_EQ(failure_of([] { rational_from_string("1.2.3"); }), unparsable("2.3"));
  EXPECT_EQ(failure_of([] { rational_from_string("1.5x"); }), kUnexpected);
  EXPECT_EQ(failure_of([] { rational_from_string("1.-5"); }), unparsable("-5"));
  EXPECT_EQ(failure_of([] { rational_from_string("1.5/2"); }), unparsable("5/2"));
  EXPECT_EQ(failure_of([] { rational_from_string("--1.5"); }), kUnexpected);
  EXPECT_EQ(failure_of([] { rational_from_string("0x10"); }), kUnexpected);
  EXPECT_EQ(failure_of([] { rational_from_string("+1.5"); }), kUnexpected);
  EXPECT_EQ(failure_of([] { rational_from_string("abc"); }), unparsable("abc"));
}

// Longer text is refused before it is read: reading, adding and writing such
// numbers takes time that grows with the square of their length.
TEST(DecimalText, RefusesTextOfMoreThanTheMostDigits) {
  // The limit counts digits, not characters. "-0." followed by most-2 zeros and a 5 holds exactly
  // most digits, the leading 0 included, and is accepted.
  const std::size_t most = kMostDecimalDigits;
  const std::string ones(most, '1');
  EXPECT_EQ(rational_from_string(ones), rational(integer(ones)));
  EXPECT_EQ(rational_from_string("-0." + std::string(most - 2, '0') + "5"),
            rational(integer(-1), integer(2) * integer(10).pow(most - 2)));
  // Each text has more digits than the limit. Signs, points and slashes are not counted, and the
  // digits on both sides of a slash add up: ones/ones has 2000. The message shows the first 30
  // characters, even for text of 200000 zeros.
  for (const std::string& text :
       {ones + "1", "1." + std::string(most, '0'), "-" + std::string(most + 1, '9'),
        "0." + std::string(200000, '0') + "1", ones + "/" + ones}) {
    EXPECT_EQ(failure_of([&] { rational_from_string(text); }),
              "A number of more than 1000 digits: " + text.substr(0, 30) + "...")
        << text.size();
  }
}

// Plan texts take numbers up to three times as long, as a sum of numbers
// under the first limit written as a fraction may need: 10^999 + 10^-999 is
// (10^1998 + 1) / 10^999.
TEST(DecimalText, PlanTextsTakeTheNumbersComputedFromAcceptedOnes) {
  // whole is 10^999 with 1000 digits, and places has 999 digits. whole.places therefore has 1999
  // digits: over the 1000-digit limit but inside the plan limit.
  const std::string whole = "1" + std::string(999, '0');
  const std::string places = std::string(998, '0') + "1";
  const rational sum = rational(integer(whole)) + rational(integer(1), integer(10).pow(999));
  EXPECT_EQ(rational_from_plan_text(whole + "." + places), sum);
  std::ostringstream fraction;
  fraction << sum;
  // The numerator 10^1998 + 1 has 1999 digits and the denominator 10^999 has 1000, giving 2999.
  EXPECT_EQ(decimal_digit_count(fraction.str()), 2999U);
  EXPECT_EQ(rational_from_plan_text(fraction.str()), sum);
  // Exactly kMostPlanTextDigits digits are accepted; one more is refused with the 3020 limit
  // named.
  const std::string most(kMostPlanTextDigits, '7');
  EXPECT_EQ(rational_from_plan_text(most), rational(integer(most)));
  EXPECT_EQ(failure_of([&] { rational_from_plan_text(most + "7"); }),
            "A number of more than 3020 digits: 777777777777777777777777777777...");
  EXPECT_EQ(failure_of([] { rational_from_plan_text("1.2.3"); }),
            std::string(kUnparsable) + "2.3\" as a valid rational number.");
}

TEST(Round, RoundsHalfwayUp) {
  struct Case {
    rational value;
    unsigned long digits;
    rational expected;
  };
  // Exact halves go toward plus infinity. 1/8 to two places is 12.5/100, which becomes 13/100.
  // -1/8 becomes -12/100 = -3/25, and -1/2 to no places gives 0. Values that already fit, such as
  // 1/8 to three places, come back unchanged.
  for (const Case& c :
       {Case{fraction(2, 3), 2, fraction(67, 100)}, Case{fraction(1, 8), 2, fraction(13, 100)},
        Case{fraction(-1, 8), 2, fraction(-3, 25)}, Case{fraction(5, 2), 0, rational(3)},
        Case{fraction(-5, 2), 0, rational(-2)}, Case{fraction(-27, 10), 0, rational(-3)},
        Case{rational(7), 3, rational(7)}, Case{fraction(1, 3), 0, rational(0)},
        Case{fraction(1, 2), 0, rational(1)}, Case{fraction(-1, 2), 0, rational(0)},
        Case{fraction(1, 3), 3, fraction(333, 1000)}, Case{fraction(1, 8), 3, fraction(1, 8)},
        Case{fraction(-2, 3), 1, fraction(-7, 10)}}) {
    EXPECT_EQ(round(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
  }
}

// ceil also goes toward plus infinity: -5/2 gives -2. round without a digit count rounds to an
// integer, so -12/5 = -2.4 gives -2.
TEST(Round, CeilingAndNearestIntegerOfNegativeValuesToo) {
  EXPECT_EQ(ceil(rational(3)), integer(3));
  EXPECT_EQ(ceil(fraction(5, 2)), integer(3));
  EXPECT_EQ(ceil(fraction(-5, 2)), integer(-2));
  EXPECT_EQ(ceil(rational(-3)), integer(-3));
  EXPECT_EQ(round(fraction(5, 2)), rational(3));
  EXPECT_EQ(round(fraction(12, 5)), rational(2));
  // Event times of plan validation keep 5 decimal places.
  EXPECT_EQ(round(fraction(1, 3), 5), fraction(33333, 100000));
  EXPECT_EQ(round(fraction(2, 3), 5), fraction(66667, 100000));
  // 1/200000 is 0.000005, exactly halfway at five places, so it rises to 0.00001.
  EXPECT_EQ(round(fraction(1, 200000), 5), fraction(1, 100000));
  EXPECT_EQ(round(fraction(-5, 2)), rational(-2));
  EXPECT_EQ(round(fraction(-12, 5)), rational(-2));
}

// A huge precision must not build 10^digits when the value already has an
// exact decimal form, as the exact value of any double has.
TEST(Round, HugePrecisionKeepsAnExactDecimalValue) {
  const unsigned long huge = 1UL << 62;
  // sqrt(2.0) converts to its exact binary value, whose power-of-two denominator gives a finite
  // decimal form.
  const rational root(std::sqrt(2.0));
  EXPECT_EQ(round(root, huge), root);
  EXPECT_EQ(round(fraction(3, 8), huge), fraction(3, 8));
  EXPECT_EQ(round(rational(-5), huge), rational(-5));
}

}  // namespace
}  // namespace dravo
