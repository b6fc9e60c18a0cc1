// The choice between repairing the last additive evaluation and evaluating
// in full: the cheaper of the two trials wins a stretch, then both are tried
// again.

#include "planners/classical/repair_ledger.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dravo::testing {
namespace {

// Runs `evaluations` evaluations where a full one prices `priced` atoms and
// a repair moves `moved` atoms (the first repair of each trial `catch_up`),
// and returns how many were repairs.
std::size_t repairs(RepairLedger& ledger, std::size_t evaluations, std::size_t priced,
                    std::size_t moved, std::size_t catch_up = 0) {
  std::size_t count = 0;
  bool first = true;
  for (std::size_t i = 0; i < evaluations; ++i) {
    if (!ledger.repair_next()) {
      ledger.note_full(priced);
      first = true;
      continue;
    }
    ++count;
    ledger.note_repair(first ? catch_up : moved);
    first = false;
  }
  return count;
}

TEST(RepairLedgerTest, TheCheaperWinsAStretch) {
  constexpr std::size_t kTrials = 2 * RepairLedger::kTrial + 1;
  struct Case {
    std::size_t priced, moved, catch_up;
    bool repair_wins;
  };
  // An atom moved weighs 2.5 priced.
  const std::vector<Case> cases = {
      {1000, 100, 0, true},
      {1000, 390, 0, true},
      {1000, 410, 0, false},
      // The trial's first repair catches up from far away: not counted.
      {1000, 100, 1000000, true},
      {70, 64, 0, false},
  };
  for (const Case& c : cases) {
    RepairLedger ledger;
    // The trials: the full evaluations first, then the repairs.
    EXPECT_FALSE(ledger.repair_next());
    EXPECT_EQ(repairs(ledger, kTrials, c.priced, c.moved, c.catch_up), RepairLedger::kTrial + 1);
    // The stretch after them.
    EXPECT_EQ(repairs(ledger, RepairLedger::kFirstStretch, c.priced, c.moved),
              c.repair_wins ? RepairLedger::kFirstStretch : 0u)
        << c.priced << " priced, " << c.moved << " moved";
  }
}

TEST(RepairLedgerTest, BothAreTriedAgainAfterEachStretch) {
  RepairLedger ledger;
  // Repairs win the first trials, then cost more than full evaluations.
  repairs(ledger, 2 * RepairLedger::kTrial + 1 + RepairLedger::kFirstStretch, 1000, 100);
  repairs(ledger, 2 * RepairLedger::kTrial + 1, 100, 1000);
  EXPECT_EQ(repairs(ledger, RepairLedger::kFirstStretch, 100, 1000), 0u);
}

}  // namespace
}  // namespace dravo::testing
