#pragma once

// Whether the additive heuristic repairs the last evaluation or evaluates in
// full (additive_repair.hpp).
//
// A repair costs what the step between two states moves, a full evaluation
// what the goal's costs need: on some searches a step moves a fifth of what
// a full evaluation prices, on others as much. The ledger tries each in
// turn for a few evaluations and keeps the cheaper for a stretch, twice as
// long each time the same one wins again, then tries both anew.
//
// Work is counted in deterministic units (atoms priced, atoms moved), so a
// run's instructions stay reproducible; a moved atom costs about kMoveWeight
// priced ones (it is moved through its disjuncts and its adders' offers).

#include <cstddef>
#include <cstdint>

namespace dravo {

class RepairLedger {
 public:
  static constexpr std::uint32_t kTrial = 32;
  static constexpr std::uint32_t kFirstStretch = 1024;
  static constexpr std::uint32_t kLongestStretch = 16 * kFirstStretch;
  static constexpr double kMoveWeight = 2.5;

  // Whether the next evaluation is a repair.
  bool repair_next() const { return phase == Phase::kTryRepair || phase == Phase::kRepair; }
  // A full evaluation that priced `priced` atoms; a repair that moved `moved`.
  void note_full(std::size_t priced);
  void note_repair(std::size_t moved);

 private:
  enum class Phase { kTryFull, kTryRepair, kFull, kRepair };
  void next_evaluation();
  // At the end of the trials: the cheaper one for a stretch.
  void judge();

  Phase phase = Phase::kTryFull;
  std::uint32_t left = kTrial;
  std::uint64_t priced_sum = 0;
  std::uint64_t moved_sum = 0;
  // The trial's first repair catches up from wherever the last one left
  // the costs: it is not counted.
  bool catching_up = true;
  std::uint32_t stretch = kFirstStretch;
  bool repair_won = false;
};

}  // namespace dravo
