#pragma once

// The max heuristic over value sets. From the values of a state, every
// ground fluent holds a growing set of possible values: in each layer every
// action whose condition can be true contributes all values its effects can
// assign. The value is the number of layers until every goal condition can
// be true, and kDeadEnd when the sets stop growing first.
//
// Sets of fluents without a finite domain (unbounded integers, rationals) can
// grow for ever under arithmetic effects. When one passes
// RelaxedEffects::kValueLimit the relaxation stops and the value is the
// number of layers completed: a lower bound of the true value (the goals were
// possible in none of them), never a dead end, which the limit does not prove.
//
// Tasks made of slot literals only run the same layers over flags
// (slot_relaxation.hpp), seeded from the state's values without building the
// sets. Derived heuristics that give fluents beyond the index starting values
// name them at construction (`extra`) and override both initial_assignments
// (for the sets) and add_literal_seeds (for the flags), which must agree.

#include <cstdint>
#include <memory>
#include <vector>

#include "planners/classical/heuristic.hpp"
#include "planners/classical/relaxed_effects.hpp"

namespace dravo {

class SlotRelaxation;

class HMax : public Heuristic {
 public:
  // Holds `fluent_index` by reference; copies the goals and the actions.
  HMax(Environment& env, const FluentIndex& fluent_index, const std::vector<Node*>& goals,
       const std::vector<ClassicalAction>& actions);
  ~HMax() override;

  double operator()(const SearchState& state) override;
  // The value by the value sets, whatever the task: what operator() gives.
  double value_set_layers(const SearchState& state);
  // Whether evaluations run on flags.
  bool on_flags() const { return literal_layers != nullptr; }
  // Each indexed fluent with the set of its value in the state.
  virtual ValueSetMap initial_assignments(const SearchState& state);

  // The value sets of the first layer at whose start the goals can be true,
  // or those of the fixpoint (or of the layer that passed the limit).
  ValueSetMap assignments(const SearchState& state);

  const std::vector<Node*>& goals() const { return goal_conditions; }
  const FluentIndex& interpretation() const { return fluent_index; }
  unsigned long get_num_assignments(ValueSetMap& values) const {
    return RelaxedEffects::count(values);
  }
  // True for {true} and any set of two or more values.
  bool can_be_true(AllValuesEvaluator& evaluator, Node* condition) const;
  // Every condition can be true (so an empty list can).
  bool can_be_true(AllValuesEvaluator& evaluator, const std::vector<Node*>& conditions) const;

 protected:
  // `extra`: references without a slot that initial_assignments gives sets.
  HMax(Environment& env, const FluentIndex& fluent_index, const std::vector<Node*>& goals,
       const std::vector<ClassicalAction>& actions, const std::vector<Node*>& extra);
  // The flag layers, null when the task is not made of slot literals only.
  SlotRelaxation* literal_relaxation() const { return literal_layers.get(); }
  // The atoms of the extra references possible at the start in `state`,
  // beyond the standing ones (SlotRelaxation::set_standing). None here.
  virtual void add_literal_seeds(const SearchState& state, std::vector<std::uint32_t>& seeds);

 private:
  const FluentIndex& fluent_index;
  std::vector<Node*> goal_conditions;
  std::vector<ClassicalAction> actions;
  RelaxedEffects effects;
  // The same layers over flags, for tasks made of slot literals only; null
  // for any other task.
  std::unique_ptr<SlotRelaxation> literal_layers;
  std::vector<std::uint32_t> seeds;
};

}  // namespace dravo
