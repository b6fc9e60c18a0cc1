// Whether the additive heuristic repairs or evaluates in full (see
// repair_ledger.hpp).

#include "planners/classical/repair_ledger.hpp"

#include <algorithm>

namespace dravo {

void RepairLedger::note_full(std::size_t priced) {
  if (phase == Phase::kTryFull) priced_sum += priced;
  next_evaluation();
}

void RepairLedger::note_repair(std::size_t moved) {
  if (phase == Phase::kTryRepair && !catching_up) moved_sum += moved;
  catching_up = false;
  next_evaluation();
}

void RepairLedger::next_evaluation() {
  if (--left != 0) return;
  switch (phase) {
    case Phase::kTryFull:
      phase = Phase::kTryRepair;
      catching_up = true;
      // One more: the first is not counted.
      left = kTrial + 1;
      return;
    case Phase::kTryRepair:
      judge();
      return;
    case Phase::kFull:
    case Phase::kRepair:
      phase = Phase::kTryFull;
      priced_sum = moved_sum = 0;
      left = kTrial;
      return;
  }
}

void RepairLedger::judge() {
  const bool repair_wins = kMoveWeight * static_cast<double>(moved_sum) < priced_sum;
  // The same winner again: a longer stretch before the next trials.
  if (repair_wins == repair_won)
    stretch = std::min(2 * stretch, kLongestStretch);
  else
    stretch = kFirstStretch;
  repair_won = repair_wins;
  phase = repair_wins ? Phase::kRepair : Phase::kFull;
  left = stretch;
}

}  // namespace dravo
