#pragma once

// Conditions and effects of the forward temporal search compiled to slot
// reads and writes, once per planner, so that checking an event in a state
// looks nothing up.
//
// A SlotCondition is a condition made of Boolean fluents over objects,
// negations, conjunctions and disjunctions, as a postfix program: a fluent of
// the table of fixed slots (plans/state_values.hpp) is folded to its value, a
// changing one is read at its place among the held values. A SlotEffect is a
// conjunction of assignments of constants to fluents over objects: the
// places it writes and their values, checked against the fluents' bounds at
// compilation. Any other form is left uncompiled and the caller evaluates the
// expression (state_operations.hpp); so is any state of another table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "plans/search_state.hpp"

namespace dravo {
class Environment;
}

namespace dravo::model {
class ExpressionFactory;
}

namespace dravo::tp {

class SlotCondition {
 public:
  // The truth of a condition whose read value is not a truth value.
  static constexpr int kUnknown = -1;

  // Uncompiled.
  SlotCondition() = default;
  // `condition` over the slots of `index`, fixed ones read in `table`.
  SlotCondition(model::ExpressionFactory& factory, Node* condition, const FluentIndex& index,
                const FixedSlots& table);

  bool compiled() const { return compiled_; }
  // 1 or 0, or kUnknown when a value read is not a truth value; every
  // fluent is read. For a state of the table it was compiled with.
  int truth(const dravo::SearchState& state) const;

 private:
  enum class Op : std::uint8_t { kTrue, kFalse, kRead, kNot, kAnd, kOr };
  struct Step {
    Op op;
    std::uint32_t argument;  // kRead: the place; kAnd, kOr: the number of operands
  };
  // Appends the steps of `e`; false for a form it does not compile.
  bool compile(model::ExpressionFactory& factory, Node* e, const FluentIndex& index,
               const FixedSlots& table, int depth);
  // Fills `literals` when the steps are a conjunction of literals.
  void find_literals();

  bool compiled_ = false;
  std::vector<Step> steps;
  // Every fluent read is of Boolean type, so holds a truth value.
  bool boolean_reads = true;
  // The common case, a conjunction of literals of Boolean fluents, as the
  // value each place must hold (none when the steps are of another form).
  bool literal_conjunction = false;
  std::vector<std::pair<std::uint32_t, Node*>> literals;
  Node* yes = nullptr;
  Node* no = nullptr;
};

class SlotEffect {
 public:
  // Uncompiled.
  SlotEffect() = default;
  // `effect` (an assignment or a conjunction of them) over the slots of
  // `index`, written at their places of `table`; uncompiled when a target is
  // a fixed slot.
  SlotEffect(Environment& env, Node* effect, const FluentIndex& index, const FixedSlots& table);

  bool compiled() const { return compiled_; }
  // Writes every assignment; false, the state unchanged, when a value lies
  // outside its fluent's bounds. For a state of the table it was compiled with.
  bool apply(dravo::SearchState& state) const {
    if (!within_bounds) return false;
    for (const auto& [place, value] : writes) state.write_held(place, value);
    return true;
  }

 private:
  bool compiled_ = false;
  bool within_bounds = true;
  // In the order of the first write of each place, with the last value.
  std::vector<std::pair<std::uint32_t, Node*>> writes;
};

// The slots of `index` that `effects` (assignments and conjunctions of them)
// and `simulated` (fluent references a callback sets) may write, ascending.
// An assignment whose arguments are not all objects may write any slot of
// its fluent.
std::vector<std::size_t> written_slots(model::ExpressionFactory& factory,
                                       const std::vector<Node*>& effects,
                                       const std::vector<Node*>& simulated,
                                       const FluentIndex& index);

}  // namespace dravo::tp
