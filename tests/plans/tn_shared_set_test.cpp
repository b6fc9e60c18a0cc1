#include "plans/tn_shared_set.hpp"

#include <gtest/gtest.h>

#include <cstddef>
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

Numbered* find(Set& set, const Numbered& block) {
  return set.find(&block, Numbered::ByContent{}(&block));
}

// Entries found by content, one per content, through growth and erasures in
// any order, checked against a map after every step.
TEST(TNSharedSet, FindsWhatItHoldsThroughGrowthAndErasures) {
  std::mt19937 numbers(7);
  std::vector<std::unique_ptr<Numbered>> blocks;
  std::map<int, Numbered*> entered;
  Set set;
  for (int step = 0; step < 4000; ++step) {
    const int value = std::uniform_int_distribution<int>(0, 199)(numbers);
    Numbered probe{value};
    Numbered* found = find(set, probe);
    const auto known = entered.find(value);
    ASSERT_EQ(found, known == entered.end() ? nullptr : known->second) << step;
    if (found == nullptr) {
      blocks.push_back(std::make_unique<Numbered>(Numbered{value}));
      set.enter(blocks.back().get(), Numbered::ByContent{}(blocks.back().get()));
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
      set.enter(&block, Numbered::ByContent{}(&block));
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      Numbered& block = blocks[reverse ? blocks.size() - 1 - i : i];
      ASSERT_EQ(find(set, block), &block);
      set.erase(&block);
      EXPECT_EQ(find(set, block), nullptr);
    }
    EXPECT_EQ(set.size(), 0u);
    ASSERT_EQ(find(set, blocks[5]), nullptr);
    set.enter(&blocks[5], Numbered::ByContent{}(&blocks[5]));
    EXPECT_EQ(find(set, blocks[5]), &blocks[5]);
  }
}

}  // namespace
}  // namespace dravo
