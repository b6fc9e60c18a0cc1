#include "plans/tn_shared_set.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace dravo {
namespace {

// A block whose content is one number; its hash keeps only a few values, so
// that runs of colliding entries form, wrap around the table's end and are
// cut in their middle by erasures.
struct Numbered {
  int value;
  struct ByContent {
    std::size_t operator()(const Numbered* block) const {
      return static_cast<std::size_t>(block->value % 3);
    }
    bool operator()(const Numbered* a, const Numbered* b) const { return a->value == b->value; }
  };
};

using Set = TNSharedSet<Numbered>;

template <typename AnySet>
Numbered* find(AnySet& set, const Numbered& block) {
  return set.find(&block, Numbered::ByContent{}(&block));
}

// Entries of `values` contents found by content, one per content, through
// growth and erasures in any order, checked against a map after every step.
template <typename AnySet>
void check_against_a_map(int values) {
  std::mt19937 numbers(7);
  std::vector<std::unique_ptr<Numbered>> blocks;
  std::map<int, Numbered*> entered;
  AnySet set;
  for (int step = 0; step < 4000; ++step) {
    const int value = std::uniform_int_distribution<int>(0, values - 1)(numbers);
    Numbered probe{value};
    Numbered* found = find(set, probe);
    const auto known = entered.find(value);
    ASSERT_EQ(found, known == entered.end() ? nullptr : known->second) << step;
    if (found == nullptr) {
      blocks.push_back(std::make_unique<Numbered>(Numbered{value}));
      set.enter(blocks.back().get());
      entered[value] = blocks.back().get();
    } else if (std::uniform_int_distribution<int>(0, 2)(numbers) != 0) {
      set.erase(found);
      entered.erase(value);
    }
    ASSERT_EQ(set.size(), entered.size()) << step;
  }
  for (const auto& [value, block] : entered) {
    Numbered probe{value};
    EXPECT_EQ(find(set, probe), block) << value;
  }
}

TEST(TNSharedSet, FindsWhatItHoldsThroughGrowthAndErasures) {
  check_against_a_map<Set>(200);
}

// With a one-byte distance, the runs of hundreds of colliding entries sit
// farther from their homes than it holds: those entries are still found,
// moved back on erasures and placed anew on growth.
TEST(TNSharedSet, EntriesFartherThanADistanceHoldsAreFoundAndMovedBack) {
  check_against_a_map<TNSharedSet<Numbered, std::uint8_t>>(1500);
}

// Erasing every entry, in the order entered or the reverse, empties the set;
// it then takes new entries again.
TEST(TNSharedSet, ErasedInAnyOrderLeavesItEmpty) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    std::vector<Numbered> blocks;
    for (int value = 0; value < 100; ++value) blocks.push_back(Numbered{value});
    Set set;
    for (Numbered& block : blocks) {
      ASSERT_EQ(find(set, block), nullptr);
      set.enter(&block);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      Numbered& block = blocks[reverse ? blocks.size() - 1 - i : i];
      ASSERT_EQ(find(set, block), &block);
      set.erase(&block);
      EXPECT_EQ(find(set, block), nullptr);
    }
    EXPECT_EQ(set.size(), 0u);
    ASSERT_EQ(find(set, blocks[5]), nullptr);
    set.enter(&blocks[5]);
    EXPECT_EQ(find(set, blocks[5]), &blocks[5]);
  }
}

}  // namespace
}  // namespace dravo
