// The heuristic values kept by key: only an equal list of words finds one.

#include "planners/temporal/value_memo.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dravo::testing {
namespace {

using Key = std::vector<tp::ValueMemo::Word>;

TEST(ValueMemoTest, OnlyAnEqualKeyFindsAValue) {
  tp::ValueMemo memo;
  const std::vector<std::pair<Key, double>> kept{
      {{}, 1.0}, {{0}, 2.0}, {{1, 2}, 3.0}, {{2, 1}, 4.0}, {{1, 2, 0}, 5.0}};
  for (const auto& [key, value] : kept) {
    EXPECT_FALSE(memo.find(key)) << value;
    memo.add(key, value);
  }
  for (const auto& [key, value] : kept) EXPECT_EQ(memo.find(key), value);
  EXPECT_FALSE(memo.find(Key{1}));
  EXPECT_FALSE(memo.find(Key{0, 0}));
  memo.clear();
  for (const auto& [key, value] : kept) EXPECT_FALSE(memo.find(key)) << value;
}

}  // namespace
}  // namespace dravo::testing
