// Lists in two flat arrays: rows built in order, rows gathered from entries
// in any order, and empty rows anywhere.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "planners/classical/flat_lists.hpp"

namespace dravo::testing {
namespace {

using Rows = std::vector<std::vector<std::uint32_t>>;

// Copies each row into its own vector, so a whole FlatLists compares against a Rows literal in one
// EXPECT_EQ, with empty rows kept as empty vectors.
Rows rows_of(const FlatLists<std::uint32_t>& lists) {
  Rows rows;
  for (std::size_t row = 0; row < lists.size(); ++row) {
    rows.emplace_back(lists[row].begin(), lists[row].end());
  }
  return rows;
}

TEST(FlatListsTest, RowsBuiltInOrderReadBackWithEmptyOnes) {
  FlatLists<std::uint32_t> lists;
  EXPECT_EQ(lists.size(), 0u);
  // end_row with nothing pushed closes an empty first row; later, push_back of 7 and end_row make
  // a one-value row, and add_row of an empty vector adds an empty last row. Only 4, 2 and 7 land
  // in values().
  lists.end_row();
  lists.add_row(std::vector<std::uint32_t>{4, 2});
  lists.push_back(7);
  lists.end_row();
  lists.add_row(std::vector<std::uint32_t>{});
  EXPECT_EQ(rows_of(lists), (Rows{{}, {4, 2}, {7}, {}}));
  EXPECT_EQ(std::vector<std::uint32_t>(lists.values().begin(), lists.values().end()),
            (std::vector<std::uint32_t>{4, 2, 7}));
  // The view reads the same rows.
  auto view = lists.view();
  EXPECT_EQ(view[1].size(), 2u);
  EXPECT_EQ(view[2][0], 7u);

  // After clear, both the row count and the values are empty, and new rows start again from row 0.
  lists.clear();
  EXPECT_EQ(lists.size(), 0u);
  EXPECT_TRUE(lists.values().empty());
  lists.add_row(std::vector<std::uint32_t>{1});
  EXPECT_EQ(rows_of(lists), (Rows{{1}}));
}

TEST(FlatListsTest, JoinedSpansConsecutiveRows) {
  FlatLists<std::uint32_t> lists;
  for (const auto& row : Rows{{1, 2}, {}, {3}, {4, 5}}) lists.add_row(row);
  const std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::vector<std::uint32_t>>>
      cases{{{0, 0}, {}},        {{0, 1}, {1, 2}},          {{1, 3}, {3}},
            {{2, 4}, {3, 4, 5}}, {{0, 4}, {1, 2, 3, 4, 5}}, {{4, 4}, {}}};
  for (const auto& [range, expected] : cases) {
    // joined(first, last) covers rows first up to but not including last: (2, 4) takes rows 2 and
    // 3, {3} and {4, 5}, giving {3, 4, 5}. Equal bounds give an empty span.
    auto joined = lists.joined(range.first, range.second);
    EXPECT_EQ(std::vector<std::uint32_t>(joined.begin(), joined.end()), expected)
        << range.first << ".." << range.second;
  }
}

TEST(FlatListsTest, GatherKeepsTheOrderOfEntriesWithinEachRow) {
  // Entries out of row order, a row met twice by one value, trailing and
  // inner rows left empty.
  const std::vector<std::pair<std::size_t, std::uint32_t>> entries{{2, 10}, {0, 11}, {2, 12},
                                                                   {2, 10}, {0, 13}, {3, 14}};
  // gather is given the row count and a callback that receives put(row, value). Values keep their
  // put order within a row, so row 2 is 10, 12, 10 with the repeat kept, and rows never put to
  // stay empty.
  auto lists = FlatLists<std::uint32_t>::gather(6, [&](auto put) {
    for (const auto& [row, value] : entries) put(row, value);
  });
  EXPECT_EQ(rows_of(lists), (Rows{{11, 13}, {}, {10, 12, 10}, {14}, {}, {}}));

  // A callback that puts nothing still yields all three requested rows, each empty.
  auto none = FlatLists<std::uint32_t>::gather(3, [](auto) {});
  EXPECT_EQ(rows_of(none), (Rows{{}, {}, {}}));
}

}  // namespace
}  // namespace dravo::testing
