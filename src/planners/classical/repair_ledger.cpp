// Whether the additive heuristic repairs or evaluates in full (see
// repair_ledger.hpp).

#include "planners/classical/repair_ledger.hpp"

#include <algorithm>

namespace dravo {

// Phases cycle: kTryFull for kTrial evaluations, then kTryRepair for kTrial, then judge picks
// kFull or kRepair for a stretch, then back to kTryFull with cleared costs. A phase changes only
// when an expansion starts with no evaluations left.
bool RepairLedger::repair_expansion() {
  if (left == 0) {
    switch (phase) {
      case Phase::kTryFull:
        phase = Phase::kTryRepair;
        left = kTrial;
        break;
      case Phase::kTryRepair:
        judge();
        break;
      case Phase::kFull:
      case Phase::kRepair:
        phase = Phase::kTryFull;
        full_cost = full_count = repair_cost = repair_count = 0;
        left = kTrial;
        break;
    }
  }
  return phase == Phase::kTryRepair || phase == Phase::kRepair;
}

void RepairLedger::note_full(std::size_t priced, std::size_t occurrences) {
  if (phase == Phase::kTryFull) {
    full_cost += kPerPricedAtom * priced + kPerOccurrence * occurrences;
    ++full_count;
  }
  // `left` counts down on every evaluation, whatever the phase.
  if (left != 0) --left;
}

void RepairLedger::note_repair(std::size_t stores) {
  if (phase == Phase::kTryRepair) {
    repair_cost += kPerRepair + kPerStore * stores;
    ++repair_count;
  }
  if (left != 0) --left;
}

void RepairLedger::note_anchor(std::size_t stores) {
  // Adds stores but no count, so the parent's repair cost is spread over its successors' repairs.
  if (phase == Phase::kTryRepair) repair_cost += kPerStore * stores;
}

void RepairLedger::judge() {
  // Costs per evaluation, compared without a division.
  const bool repair_wins = repair_cost * std::max<std::uint64_t>(full_count, 1) <
                           full_cost * std::max<std::uint64_t>(repair_count, 1);
  // The same winner again: a longer stretch before the next trials.
  if (repair_wins == repair_won) {
    // Doubles up to kLongestStretch. Because repair_won starts false, a first win by full already
    // gives 2048.
    stretch = std::min(2 * stretch, kLongestStretch);
  } else {
    stretch = kFirstStretch;
  }
  repair_won = repair_wins;
  phase = repair_wins ? Phase::kRepair : Phase::kFull;
  left = stretch;
}

}  // namespace dravo
