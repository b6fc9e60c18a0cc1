#pragma once

// The search state every planner works with, and the fluent index that gives
// its layout.
//
// A planner numbers the ground state variables of its grounded problem: the
// fluent index maps each ground fluent reference node (hash-consed, so the
// pointer names the variable) to a slot 0, 1, 2, ... The planner owns the
// index and passes it by constant reference; states never copy it.
//
// A state holds one constant node per slot (null while unset), the cost g of
// the path that reached it and one score per heuristic. States are copied by
// value; a copy shares the values until one of them writes (state_values.hpp).
// A planner that knows which slots its steps can write fixes the others
// (fix_slots): the state then holds the changing slots only, every other slot
// reads a table shared by all states of the search, and value(slot) answers
// alike for both. Open lists and closed sets identify states by their values
// alone: hash() folds the held slots' node ids with the library's hash
// combining and operator== compares the held pointer arrays of states of one
// table; g and the scores take no part.
//
// Planners fill an initial state with set_value, which refuses a slot set
// twice, and write the effects of applied actions with override_value.
// Conditions and effects are evaluated against a state by the evaluators of
// expression_evaluator.hpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "expressions/node.hpp"
#include "plans/state_scores.hpp"
#include "plans/state_values.hpp"

namespace dravo {

namespace model {
class ExpressionFactory;
}

// Ground fluent reference node -> slot of the state's values.
using FluentIndex = std::unordered_map<Node*, unsigned long>;

class SearchState {
 public:
  // n_values unset slots, g = 0 and n_heuristics zero scores.
  SearchState(unsigned long n_values, unsigned long n_heuristics);

  // The slot's node, null if unset; the index is not checked.
  Node* value(unsigned long index) const { return values_[index]; }
  // The number of slots, held or fixed.
  std::size_t slot_count() const { return values_.size(); }
  // The values the state holds: every slot's, or with fixed slots those of
  // the changing slots only (FixedSlots::held_slots order). Read a slot by
  // its number through value().
  const std::vector<Node*>& assignments() const { return values_.held(); }

  // Keeps only the changing slots of `table` (its size must be slot_count()):
  // InternalError "Found a fixed slot with another value: " when a value of
  // the state differs from the table's.
  void fix_slots(std::shared_ptr<const FixedSlots> table) { values_.fix(std::move(table)); }
  // The table of fixed slots, null without one.
  const FixedSlots* fixed_slots() const { return values_.fixed(); }
  // The held value at a FixedSlots place (or at a slot, without table), and
  // its write; neither is checked.
  Node* held_value(std::size_t place) const { return values_.held(place); }
  void write_held(std::size_t place, Node* value) { values_.write_held(place, value); }

  // The value of a ground fluent reference. InternalError "Found an
  // unexpected fluent: " for a fluent not in the index, "Found an
  // uninitialized fluent: " for an unset slot; std::out_of_range for a slot
  // beyond the values.
  Node* value(const FluentIndex& index, Node* fluent) const;
  // Fills an unset slot: the errors of value(), and InternalError "Found a
  // double-initialization of fluent: " for a slot already set.
  void set_value(const FluentIndex& index, Node* fluent, Node* value);
  // Writes the slot whatever it held; a fluent not in the index or a slot
  // beyond the values fails as in value().
  void override_value(const FluentIndex& index, Node* fluent, Node* value);

  double g() const { return g_; }
  void set_g(double value) { g_ = value; }
  // Score of heuristic i; i is not checked.
  double f(unsigned long i) const { return f_[i]; }
  void set_f(double value, unsigned long i) { f_[i] = value; }
  // Scores are bookkeeping of the search, so they may be set through a
  // constant reference too.
  void override_f(double value, unsigned long i) const { f_[i] = value; }

  // Shares the values with the states whose equal values entered `pool`.
  void share_equal_values(StateValuesPool& pool) { values_.share_equal(pool); }

  // Over the held values only; 0 for a state without values.
  std::uint64_t hash() const;
  // The same table of fixed slots (or none) and the same held nodes.
  bool operator==(const SearchState& other) const { return values_ == other.values_; }

  // and((f1 == v1), ..., (fk == vk), (n == n)) over the index in its own
  // iteration order. The last conjunct keeps snapshots of one state taken at
  // different n apart.
  Node* as_expression(const FluentIndex& index, model::ExpressionFactory& factory, int n) const;

 protected:
  StateValues values_;
  double g_ = 0;
  mutable StateScores f_;
};

// Functors for hash containers of states (and of pointers to states).
struct SearchStateHash {
  std::size_t operator()(const SearchState& state) const { return state.hash(); }
  std::size_t operator()(const SearchState* state) const { return state->hash(); }
};

struct SearchStateEquality {
  bool operator()(const SearchState& a, const SearchState& b) const { return a == b; }
  bool operator()(const SearchState* a, const SearchState* b) const { return *a == *b; }
};

}  // namespace dravo
