// A table by index whose entries read zero until written, grown in place.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/zeroed_table.hpp"

namespace dravo {
namespace {

TEST(ZeroedTable, GrowsKeepingEntriesAndReadingZeroElsewhere) {
  ZeroedTable<std::uint64_t> table;
  EXPECT_EQ(table.size(), 0u);
  table.grow_to_hold(10);
  EXPECT_GT(table.size(), 10u);
  for (std::size_t i = 0; i < table.size(); i += 97) EXPECT_EQ(table[i], 0u);
  table[3] = 33;
  table[10] = 1010;
  // Far beyond the first size: at least twice what it was, and as far as asked.
  const std::size_t before = table.size();
  table.grow_to_hold(5 * before + 7);
  EXPECT_GT(table.size(), 5 * before + 7);
  EXPECT_EQ(table[3], 33u);
  EXPECT_EQ(table[10], 1010u);
  for (std::size_t i = before; i < table.size(); i += 1001) EXPECT_EQ(table[i], 0u);
  EXPECT_EQ(table[table.size() - 1], 0u);
  table[table.size() - 1] = 7;
  EXPECT_EQ(table[table.size() - 1], 7u);
}

}  // namespace
}  // namespace dravo
