#pragma once

// Whether the additive heuristic repairs a search's successors from their
// parent's costs or evaluates them in full (additive_repair.hpp).
//
// A repair costs what a step moves (and the parent's costs, once per
// expansion), a full evaluation what the goal's costs need: on some searches
// a step moves a fifth of what a full evaluation settles, on others as much,
// at a higher price per atom. The ledger tries each for a few evaluations
// and keeps the cheaper for a stretch, twice as long each time the same one
// wins again, then tries both anew. It switches only between expansions:
// the successors of one state are all repaired or all evaluated in full.
//
// Work is counted in deterministic units, so a run's instructions stay
// reproducible: a repair's stores to its tables, a full evaluation's atoms
// settled through the disjuncts that read them, each weighed by about the
// instructions it costs.

#include <cstddef>
#include <cstdint>

namespace dravo {

class RepairLedger {
 public:
  static constexpr std::uint32_t kTrial = 64;
  static constexpr std::uint32_t kFirstStretch = 1024;
  static constexpr std::uint32_t kLongestStretch = 16 * kFirstStretch;
  // Instructions per repair (its givens, the queue put back) and per store
  // to its tables; per atom a full evaluation prices and per disjunct it
  // reads the atom in.
  static constexpr std::uint64_t kPerRepair = 6000;
  static constexpr std::uint64_t kPerStore = 64;
  static constexpr std::uint64_t kPerPricedAtom = 120;
  static constexpr std::uint64_t kPerOccurrence = 24;

  // A new expansion: whether its successors are repaired.
  bool repair_expansion();
  // Whether the ledger counts the work of the evaluations now (the full
  // ones then need their occurrences counted).
  bool counting() const { return phase == Phase::kTryFull || phase == Phase::kTryRepair; }
  // A full evaluation that priced `priced` atoms read in `occurrences`
  // disjuncts; a repair of a successor, or of the parent, of `stores` stores.
  void note_full(std::size_t priced, std::size_t occurrences);
  void note_repair(std::size_t stores);
  void note_anchor(std::size_t stores);

 private:
  enum class Phase { kTryFull, kTryRepair, kFull, kRepair };
  // At the end of the trials: the cheaper one for a stretch.
  void judge();

  Phase phase = Phase::kTryFull;
  // Evaluations left in the phase (it ends at the next expansion after).
  std::uint32_t left = kTrial;
  std::uint64_t full_cost = 0, full_count = 0;
  std::uint64_t repair_cost = 0, repair_count = 0;
  std::uint32_t stretch = kFirstStretch;
  bool repair_won = false;
};

}  // namespace dravo
