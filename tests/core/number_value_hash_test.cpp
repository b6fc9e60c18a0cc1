// The hash the tables of many numbers use: the whole value, so that values
// within one unit (which std::hash<rational> puts in one bucket) spread.

#include <gtest/gtest.h>

#include <set>

#include "core/number_value_hash.hpp"
#include "core/numbers.hpp"

namespace dravo {
namespace {

TEST(NumberValueHash, ValuesWithinOneUnitHashApart) {
  const NumberValueHash hash;
  std::set<std::size_t> seen;
  const rational step = rational(integer(1), integer(10000000));
  for (long i = 0; i < 1000; ++i) seen.insert(hash(rational(1) + step * rational(i)));
  EXPECT_EQ(seen.size(), 1000U);
  // Beyond 64 bits too, and signs apart.
  const rational big(integer(2).pow(70));
  EXPECT_NE(hash(big + rational(integer(1), integer(3))),
            hash(big + rational(integer(2), integer(3))));
  EXPECT_NE(hash(rational(integer(1), integer(2))), hash(rational(integer(-1), integer(2))));
  EXPECT_NE(hash(-big), hash(big));
}

TEST(NumberValueHash, EqualValuesHashAlike) {
  const NumberValueHash hash;
  EXPECT_EQ(hash(rational(integer(2), integer(4))), hash(rational_from_string("0.5")));
  const rational big(integer(3).pow(50), integer(2).pow(70));
  EXPECT_EQ(hash(big), hash(big * rational(3) / rational(3)));
  EXPECT_EQ(hash(integer(-5)), hash(integer(5)));  // as std::hash<integer>
}

}  // namespace
}  // namespace dravo
