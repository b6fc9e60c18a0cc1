// The interning table of numbers and their types: one value per key, found
// again however the keys hash, entries in the order they came.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/intern_table.hpp"
#include "core/number_value_hash.hpp"
#include "core/numbers.hpp"

namespace dravo {
namespace {

// Every key in one slot: the worst the probing can meet.
struct OneHash {
  std::size_t operator()(int) const { return 42; }
};

TEST(InternTable, KeepsOneValuePerKeyHoweverKeysHash) {
  InternTable<int, std::string, OneHash> table;
  EXPECT_EQ(table.find(7), nullptr);  // empty
  for (int key = 0; key < 300; ++key) table[key] = std::to_string(key);
  // Asking again adds nothing and gives the kept value.
  for (int key = 0; key < 300; key += 7) EXPECT_EQ(table[key], std::to_string(key));
  EXPECT_EQ(table.size(), 300U);
  for (int key = 0; key < 300; ++key) {
    ASSERT_NE(table.find(key), nullptr) << key;
    EXPECT_EQ(*table.find(key), std::to_string(key));
  }
  EXPECT_EQ(table.find(300), nullptr);
  EXPECT_EQ(table.find(-1), nullptr);
}

TEST(InternTable, ListsEntriesInTheOrderTheyCameAndForgetsThemOnClear) {
  InternTable<std::string, int, std::hash<std::string>> table;
  const std::vector<std::string> keys{"delta", "alpha", "charlie", "bravo"};
  for (std::size_t i = 0; i < keys.size(); ++i) table[keys[i]] = static_cast<int>(i);
  table["alpha"] = 10;  // changes the value, not the order
  std::vector<std::pair<std::string, int>> listed(table.begin(), table.end());
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, int>>{
                        {"delta", 0}, {"alpha", 10}, {"charlie", 2}, {"bravo", 3}}));
  table.clear();
  EXPECT_EQ(table.size(), 0U);
  EXPECT_EQ(table.find("alpha"), nullptr);
  table["echo"] = 5;
  EXPECT_EQ(*table.find("echo"), 5);
}

// Thousands of times within one unit, as a problem's timed literals give
// them: each its own entry, each found again, equal values as one key.
TEST(InternTable, TellsApartManyTimesWithinOneUnit) {
  InternTable<rational, long, NumberValueHash> table;
  const rational step = rational(integer(1), integer(10000000));
  const long count = 20000;
  for (long i = 0; i < count; ++i) table[rational(1) + step * rational(i)] = i;
  EXPECT_EQ(table.size(), static_cast<std::size_t>(count));
  for (long i = 0; i < count; i += 97) {
    const long* found = table.find(rational(1) + step * rational(i));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, i);
  }
  EXPECT_EQ(*table.find(rational_from_string("1.0000002")), 2);
  EXPECT_EQ(table.find(rational(2)), nullptr);
}

// Entries in a vector, room made before, during and beyond a fill: every
// key is still found, and the order of arrival kept.
TEST(InternTable, KeepsEntriesInAVectorThroughReserveAndGrowth) {
  InternTable<int, int, OneHash, std::vector<std::pair<int, int>>> table;
  table.reserve(0);
  for (int key = 0; key < 20; ++key) table[key] = -key;
  table.reserve(100);                                      // places the 20 entries again
  for (int key = 20; key < 200; ++key) table[key] = -key;  // grows past the room made
  table.reserve(10);                                       // less than there is: changes nothing
  ASSERT_EQ(table.size(), 200U);
  int expected = 0;
  for (const auto& [key, value] : std::as_const(table)) {
    EXPECT_EQ(key, expected++);
    EXPECT_EQ(value, -key);
  }
  for (int key = 0; key < 200; ++key) {
    ASSERT_NE(table.find(key), nullptr) << key;
    EXPECT_EQ(*table.find(key), -key);
  }
  EXPECT_EQ(table.find(200), nullptr);
}

}  // namespace
}  // namespace dravo
