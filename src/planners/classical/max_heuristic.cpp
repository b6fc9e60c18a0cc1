/*
 * Computes the max heuristic by relaxing value sets in layers. initial_assignments gives each
 * indexed fluent the one value it has in the state, and in each layer every action whose condition
 * can be true adds the values its effects can assign, until the goals can be true. operator() uses
 * the flag layers from SlotRelaxation when the constructor built them, with seeds from
 * add_literal_seeds, and falls back to value_set_layers otherwise. assignments runs a similar loop
 * but returns the sets instead of a count.
 */
#include "planners/classical/max_heuristic.hpp"

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "planners/classical/slot_relaxation.hpp"

namespace dravo {

HMax::HMax(Environment& env, const FluentIndex& fluent_index, const std::vector<Node*>& goals,
           const std::vector<ClassicalAction>& actions)
    : HMax(env, fluent_index, goals, actions, {}) {}

HMax::HMax(Environment& env, const FluentIndex& fluent_index, const std::vector<Node*>& goals,
           const std::vector<ClassicalAction>& actions, const std::vector<Node*>& extra)
    : Heuristic(env),
      fluent_index(fluent_index),
      goal_conditions(goals),
      actions(actions),
      effects(env, this->actions),
      literal_layers(
          SlotRelaxation::of(env.expression_factory, fluent_index, goals, this->actions, extra)) {}

HMax::~HMax() = default;

bool HMax::can_be_true(AllValuesEvaluator& evaluator, Node* condition) const {
  // A set of two or more values counts as possibly true without looking at its members. A
  // one-value set counts only when that value is the constant true, so an empty set can never be
  // true.
  const ValueSet& values = evaluator(condition);
  return values.size() >= 2 ||
         values.count(env_.expression_factory.make_boolean_constant(true)) != 0;
}

bool HMax::can_be_true(AllValuesEvaluator& evaluator, const std::vector<Node*>& conditions) const {
  for (Node* condition : conditions) {
    if (!can_be_true(evaluator, condition)) return false;
  }
  return true;
}

ValueSetMap HMax::initial_assignments(const SearchState& state) {
  ValueSetMap values;
  values.reserve(fluent_index.size());
  // Each reference starts with a one-element set holding its slot's value.
  for (const auto& [reference, slot] : fluent_index) values[reference] = {state.value(slot)};
  return values;
}

ValueSetMap HMax::assignments(const SearchState& state) {
  ValueSetMap values = initial_assignments(state);
  // Derived heuristics may add fluents the state has no slot for.
  std::size_t count = RelaxedEffects::count(values);
  // With no values at all there is nothing to relax, so the empty map is returned as it is.
  if (count == 0) return values;
  AllValuesEvaluator evaluator(env_, values);
  while (true) {
    evaluator.clear_memoization();
    if (can_be_true(evaluator, goal_conditions)) return values;
    // Later actions of a layer may see what earlier ones added.
    for (std::size_t a = 0; a < actions.size(); ++a) {
      if (effects.condition_possible(a, evaluator, values)) {
        effects.contribute(a, evaluator, values, false);
      }
    }
    std::size_t grown = RelaxedEffects::count(values);
    // Stops at the fixpoint, when a full pass added nothing, or once a set passes the value limit.
    if (grown == count || effects.over_limit(values)) return values;
    count = grown;
  }
}

void HMax::add_literal_seeds(const SearchState&, std::vector<std::uint32_t>&) {}

double HMax::operator()(const SearchState& state) {
  if (goal_conditions.empty()) return 0.0;
  // No flag layers were built for this task, so the value sets are used.
  if (!literal_layers) return value_set_layers(state);
  seeds.clear();
  add_literal_seeds(state, seeds);
  double layers = literal_layers->layers(state, seeds);
  // A negative count from the flag layers means the goals never become possible, so the state is a
  // dead end.
  return layers < 0 ? kDeadEnd : layers;
}

double HMax::value_set_layers(const SearchState& state) {
  if (goal_conditions.empty()) return 0.0;
  ValueSetMap values = initial_assignments(state);
  // Derived heuristics may add fluents the state has no slot for.
  std::size_t count = RelaxedEffects::count(values);
  // Unlike assignments, an empty map is reported as a dead end here.
  if (count == 0) return kDeadEnd;
  AllValuesEvaluator evaluator(env_, values);
  ValueSetMap added;
  double layers = 0.0;
  while (true) {
    evaluator.clear_memoization();
    if (can_be_true(evaluator, goal_conditions)) return layers;
    // Every action of a layer reads the sets of the previous layer only.
    added.clear();
    for (std::size_t a = 0; a < actions.size(); ++a) {
      if (effects.condition_possible(a, evaluator, values)) {
        effects.contribute(a, evaluator, added, true);
      }
    }
    // added is filled only from the previous layer's sets, and merge folds it into values
    // afterwards. The layer is counted before the limit check, so a stop at the limit returns the
    // number of completed layers. For example, goals possible only after one layer: the first
    // check fails, layers becomes 1, and the next check returns 1.
    bool over = effects.merge(values, added);
    layers += 1.0;
    if (over) return layers;
    std::size_t grown = RelaxedEffects::count(values);
    // The sets stopped growing before the goals became possible.
    if (grown == count) return kDeadEnd;
    count = grown;
  }
}

}  // namespace dravo
