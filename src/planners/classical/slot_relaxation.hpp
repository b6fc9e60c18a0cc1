#pragma once

// The max heuristic's layered relaxation for tasks made of slot literals
// only (see slot_literals.hpp): every goal and every action condition is a
// conjunction of slot tests, every ordinary effect a slot write, and no action
// has simulated effects. A slot's value set is then the set of the (slot,
// value) atoms marked possible, and a layer marks the atoms written by every
// action whose tests were all possible when the layer began: the same layers
// as the value-set relaxation, with flags instead of sets.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "planners/classical/classical_action.hpp"
#include "planners/classical/slot_literals.hpp"

namespace dravo {

class SlotRelaxation {
 public:
  // Null when the task is not made of slot literals only.
  static std::unique_ptr<SlotRelaxation> of(model::ExpressionFactory& f, const FluentIndex& index,
                                            const std::vector<Node*>& goals,
                                            const std::vector<ClassicalAction>& actions);

  // The number of layers until every goal can be true, or -1 when the atoms
  // stop growing first.
  double layers(const SearchState& state);

 private:
  using AtomId = std::uint32_t;
  struct Action {
    std::vector<AtomId> needs;
    std::vector<AtomId> adds;
  };

  explicit SlotRelaxation(std::size_t slots) : atoms_of_slot(slots) {}
  AtomId atom(unsigned long slot, Node* value);
  bool all_possible(const std::vector<AtomId>& atoms) const;

  // Per slot: its (value, atom) pairs.
  std::vector<std::vector<std::pair<Node*, AtomId>>> atoms_of_slot;
  AtomId atom_count = 0;
  std::vector<AtomId> goal_atoms;
  std::vector<Action> actions;
  // Per evaluation.
  std::vector<char> possible;
  std::vector<AtomId> fresh;
};

}  // namespace dravo
