#pragma once

// The max heuristic's layered relaxation for tasks made of slot literals
// only (see slot_literals.hpp): every goal and every action condition is a
// conjunction of slot tests, every ordinary effect a slot write, and no action
// has simulated effects. A slot's value set is then the set of the (slot,
// value) atoms marked possible, and a layer marks the atoms written by every
// action whose tests were all possible when the layer began: the same layers
// as the value-set relaxation, with flags instead of sets.
//
// The layers are found without going over every action in every layer: each
// action counts its tests not yet possible, and an atom made possible in
// layer L wakes the actions that test it; an action whose count falls to 0
// there makes its writes possible in layer L + 1. An atom's layer is then the
// least, over its writers, of 1 + the greatest layer of their tests, as the
// layers found by going over every action each time.
//
// Actions whose tests all stand (the timed literals of a temporal task, one
// action each, and no tests) write in the first layer whatever the state:
// their writes are gathered once, each atom once, so an evaluation marks the
// few atoms that many such actions write rather than going over the actions.
//
// Derived heuristics may give the relaxation references beyond the index
// (extra slots, numbered after the index's), whose atoms a state does not
// give: they mark those atoms themselves (seed_atoms). Atoms possible in
// every state may be declared standing: they stay marked from one evaluation
// to the next.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "planners/classical/classical_action.hpp"
#include "planners/classical/flat_lists.hpp"
#include "planners/classical/slot_literals.hpp"

namespace dravo {

class SlotRelaxation {
 public:
  using AtomId = std::uint32_t;
  static constexpr AtomId kNoAtom = ~AtomId{0};

  // Null when the task is not made of slot literals only. `extra` are
  // references the index has no slot for, numbered index.size() + i.
  static std::unique_ptr<SlotRelaxation> of(model::ExpressionFactory& f, const FluentIndex& index,
                                            const std::vector<Node*>& goals,
                                            const std::vector<ClassicalAction>& actions,
                                            const std::vector<Node*>& extra = {});

  // The atom of (slot, value), kNoAtom when nothing tests or writes it.
  AtomId find(std::size_t slot, Node* value) const;
  // Atoms possible in every state; set once, before the first evaluation.
  void set_standing(std::span<const AtomId> atoms);

  // The number of layers until every goal can be true, or -1 when the atoms
  // stop growing first. The state's values and the `seeds` (atoms of extra
  // slots) are possible at the start.
  double layers(const SearchState& state, std::span<const AtomId> seeds = {});

 private:
  SlotRelaxation(std::size_t slots, std::size_t extra)
      : atoms_of_slot(slots + extra), slots(slots) {}
  AtomId atom(std::size_t slot, Node* value);
  // The tables of the propagation, once every atom is numbered.
  void compile(const std::vector<std::vector<AtomId>>& needs);
  // free_writes, from the actions whose tests all stand.
  void gather_free_writes();
  // Undoes what the previous evaluation marked and counted.
  void reset();
  // Marks `atom` possible in the layer being built.
  void mark(AtomId atom);
  // Counts `atom` against the actions that test it, collecting those it
  // makes applicable.
  void wake(AtomId atom);

  // Per slot: its (value, atom) pairs.
  std::vector<std::vector<std::pair<Node*, AtomId>>> atoms_of_slot;
  std::size_t slots;  // of the index; the others are extra
  AtomId atom_count = 0;
  std::vector<char> goal_atom;
  std::size_t goal_count = 0;  // distinct goal atoms that do not stand
  // Per action: its writes and how many of its tests do not stand; per atom,
  // the actions testing it, once per test.
  FlatLists<AtomId> writes;
  std::vector<std::uint32_t> base_missing;
  FlatLists<std::uint32_t> testers;
  // What the actions whose tests all stand write, each atom once and none
  // standing: possible from the first layer on in every state.
  std::vector<AtomId> free_writes;
  std::vector<char> standing;

  // Per evaluation. `possible` and `missing` differ from their rest values
  // only at the atoms in `marked` and the actions in `counted`.
  std::vector<char> possible;
  std::vector<std::uint32_t> missing;
  std::vector<AtomId> marked;
  std::vector<std::uint32_t> counted;
  std::size_t goals_missing = 0;
  std::vector<AtomId> layer;
  std::vector<std::uint32_t> applicable;
};

}  // namespace dravo
