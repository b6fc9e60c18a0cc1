// The memo's ledger: a window of look-ups keeps the memo open when its hits
// saved at least what its keys cost, and closes it for a pause otherwise,
// longer after each losing window in a row.

#include "planners/temporal/memo_ledger.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace dravo::testing {
namespace {

using tp::MemoLedger;

constexpr std::uint32_t kWindow = 8;
constexpr std::size_t kValues = 20;
constexpr std::size_t kWords = 30;

// One window of `hits` hits, the other look-ups misses whose evaluations
// priced `priced` atoms each.
void run_window(MemoLedger& ledger, std::uint32_t hits, std::size_t priced) {
  for (std::uint32_t i = 0; i < kWindow; ++i) {
    ASSERT_TRUE(ledger.open()) << "look-up " << i;
    if (i < hits) {
      ledger.note_hit(kValues, kWords);
    } else {
      ledger.note_miss(kValues, kWords, priced);
    }
  }
}

// Evaluations while closed until it opens; their number.
std::uint64_t closed_run(MemoLedger& ledger) {
  std::uint64_t n = 0;
  for (; !ledger.open() && n < 1000 * kWindow; ++n) ledger.note_closed_evaluation();
  return n;
}

// The atoms an evaluation must price for `hits` hits in a window to save
// exactly what the window's keys cost.
std::size_t break_even_atoms(std::uint32_t hits) {
  const std::uint64_t keys = kWindow * MemoLedger::key_cost(kValues, kWords);
  std::size_t atoms = 0;
  while (hits * MemoLedger::evaluation_cost(atoms) < keys) ++atoms;
  return atoms;
}

TEST(MemoLedgerTest, AWindowIsJudgedByWorkNotByItsHitRate) {
  struct Case {
    const char* what;
    std::uint32_t hits;
    std::size_t priced;
    bool stays_open;
  };
  const std::size_t even = break_even_atoms(1);
  const Case cases[] = {
      {"one hit saving a large evaluation", 1, 100 * even, true},
      {"one hit saving just enough", 1, even, true},
      {"one hit saving a little less", 1, even - 1, false},
      {"many hits of small evaluations", kWindow - 1, 0, true},
      {"no hit", 0, 100 * even, false},
      {"hits only: no evaluation to weigh", kWindow, 0, true},
  };
  for (const Case& c : cases) {
    MemoLedger ledger(kWindow);
    run_window(ledger, c.hits, c.priced);
    EXPECT_EQ(ledger.open(), c.stays_open) << c.what;
  }
}

TEST(MemoLedgerTest, LosingWindowsInARowPauseLongerUpToALimit) {
  MemoLedger ledger(kWindow);
  const std::uint64_t first = std::uint64_t{kWindow} * MemoLedger::kFirstPause;
  const std::uint64_t longest = std::uint64_t{kWindow} * MemoLedger::kLongestPause;
  for (std::uint64_t pause : {first, 2 * first, longest, longest}) {
    run_window(ledger, 0, 10);
    EXPECT_EQ(closed_run(ledger), pause);
  }
  // A window that pays keeps it open and starts the pauses over.
  run_window(ledger, kWindow, 0);
  EXPECT_TRUE(ledger.open());
  run_window(ledger, 0, 10);
  EXPECT_EQ(closed_run(ledger), first);
}

// Sums start afresh with each window: neither the keys of a losing window
// nor the hits of a paying one weigh on the next.
TEST(MemoLedgerTest, AWindowCountsItsOwnLookUpsOnly) {
  const std::size_t even = break_even_atoms(1);
  MemoLedger ledger(kWindow);
  run_window(ledger, 0, 10);
  closed_run(ledger);
  run_window(ledger, 1, even);
  EXPECT_TRUE(ledger.open());
  run_window(ledger, kWindow, 0);
  run_window(ledger, 1, even - 1);
  EXPECT_FALSE(ledger.open());
}

}  // namespace
}  // namespace dravo::testing
