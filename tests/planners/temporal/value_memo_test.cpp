// The heuristic values kept by key: only an equal list of words finds one,
// whatever the hashes and however many are kept.

#include "planners/temporal/value_memo.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace dravo::testing {
namespace {

using Key = std::vector<tp::ValueMemo::Word>;

std::optional<double> find(const tp::ValueMemo& memo, const Key& key) {
  return memo.find(key, tp::ValueMemo::hash(key));
}

TEST(ValueMemoTest, OnlyAnEqualKeyFindsAValue) {
  tp::ValueMemo memo;
  const std::vector<std::pair<Key, double>> kept{
      {{}, 1.0}, {{0}, 2.0}, {{1, 2}, 3.0}, {{2, 1}, 4.0}, {{1, 2, 0}, 5.0}};
  for (const auto& [key, value] : kept) {
    EXPECT_FALSE(find(memo, key)) << value;
    memo.add(key, tp::ValueMemo::hash(key), value);
  }
  for (const auto& [key, value] : kept) EXPECT_EQ(find(memo, key), value);
  EXPECT_FALSE(find(memo, Key{1}));
  EXPECT_FALSE(find(memo, Key{0, 0}));
  memo.clear();
  for (const auto& [key, value] : kept) EXPECT_FALSE(find(memo, key)) << value;
}

TEST(ValueMemoTest, KeysOfOneHashAndManyKeysStayApart) {
  tp::ValueMemo memo;
  memo.add(Key{7}, 42, 1.0);
  memo.add(Key{8}, 42, 2.0);
  EXPECT_EQ(memo.find(Key{7}, 42), 1.0);
  EXPECT_EQ(memo.find(Key{8}, 42), 2.0);
  EXPECT_FALSE(memo.find(Key{9}, 42));
  // Enough keys to grow the table several times.
  for (tp::ValueMemo::Word w = 0; w < 1000; ++w) {
    memo.add(Key{w, w}, tp::ValueMemo::hash(Key{w, w}), static_cast<double>(w));
  }
  for (tp::ValueMemo::Word w = 0; w < 1000; ++w) EXPECT_EQ(find(memo, Key{w, w}), w);
  EXPECT_EQ(memo.find(Key{8}, 42), 2.0);
}

// Keys of 64 KiB: past its budget the memo starts afresh, so the first keys
// are forgotten and the last one kept.
TEST(ValueMemoTest, PastItsBudgetItStartsAfresh) {
  tp::ValueMemo memo;
  Key key(8192, 0);
  for (tp::ValueMemo::Word w = 0; w < 512; ++w) {
    key[0] = w;
    memo.add(key, tp::ValueMemo::hash(key), static_cast<double>(w));
  }
  key[0] = 0;
  EXPECT_FALSE(find(memo, key));
  key[0] = 511;
  EXPECT_EQ(find(memo, key), 511.0);
}

}  // namespace
}  // namespace dravo::testing
