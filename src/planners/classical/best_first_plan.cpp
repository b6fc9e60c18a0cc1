// The partial-order plan of a path found by the best-first search. Each step
// starts with delay 0; precedences follow the fluents the steps read and
// write:
//   write after write  by fluent: the latest earlier writer of the fluent;
//   write after read   by exact reference: every earlier reader of it;
//   read after write   by fluent: the latest earlier writer of the fluent.
// They all point from an earlier step of the path to a later one.

#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/numbers.hpp"
#include "core/plan_epsilon.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/step_duration_source.hpp"
#include "plans/expression_evaluator.hpp"
#include "plans/pot_plan.hpp"

namespace dravo::didoror {

namespace {

// The latest step to write each fluent, and the steps that read each
// reference, by their place in the path.
using LatestWriters = std::unordered_map<const model::FluentImpl*, std::size_t>;
using EarlierReaders = std::unordered_map<Node*, std::vector<std::size_t>>;

// The duration of a step of `action` starting in `state`; the fluents the
// duration reads join `reads`.
rational step_duration(Environment& env, const FluentIndex& index, model::ActionImpl& action,
                       const dravo::SearchState& state, model::ExpressionFreeVars& free_vars,
                       std::unordered_set<Node*>& reads) {
  DurationSource source = find_duration_source(env, action);
  if (source.fixed) return *source.fixed;
  if (!source.assigned) throw InternalError(kNoDuration);
  for (Node* r : free_vars(source.assigned)) reads.insert(r);
  ExpressionEvaluator evaluator(env, index, state);
  if (auto evaluated = number_of(env.expression_factory, evaluator(source.assigned))) {
    return *evaluated;
  }
  throw InternalError(kNoDuration);
}

// SearchState::as_expression for the states of a path in turn. Consecutive
// states differ in a few slots, so the equality of every other slot is kept
// from the state before instead of being looked up again.
class PathStateExpressions {
 public:
  PathStateExpressions(const FluentIndex& index, model::ExpressionFactory& f) : f_(f) {
    for (const auto& [fluent, slot] : index) fluents_.emplace_back(fluent, slot);
    values_.resize(fluents_.size());
    conjuncts_.resize(fluents_.size() + 1);
  }

  // The state as the conjunction of its slots' equalities and the step
  // counter `n`, as SearchState::as_expression gives it.
  Node* operator()(const dravo::SearchState& state, int n) {
    for (std::size_t i = 0; i < fluents_.size(); ++i) {
      Node* value = state.value(fluents_[i].second);
      if (built_ && value == values_[i]) continue;
      values_[i] = value;
      conjuncts_[i] = f_.make_equals(fluents_[i].first, value);
    }
    built_ = true;
    Node* counter = f_.make_integer_constant(integer(n));
    conjuncts_.back() = f_.make_equals(counter, counter);
    return f_.make_and(conjuncts_);
  }

 private:
  model::ExpressionFactory& f_;
  std::vector<std::pair<Node*, std::size_t>> fluents_;  // in the index's order
  std::vector<Node*> values_;
  std::vector<Node*> conjuncts_;
  bool built_ = false;
};

// Whether a step of `view` reading `reads` touches one of `atoms` and follows
// no earlier step: no writer of a fluent it reads or writes, no reader of a
// reference it writes. Such a step of a PDDL problem starts plan-epsilon
// after the timed literals at 0 that set `atoms`, as a later step does anyway.
bool first_to_touch(const model::ExpressionFactory& f, const ClassicalAction& view,
                    const std::unordered_set<Node*>& reads, const std::unordered_set<Node*>& atoms,
                    const LatestWriters& latest_writer, const EarlierReaders& readers) {
  bool touches = false;
  auto follows = [&](Node* reference, bool written) {
    touches |= atoms.count(reference) != 0;
    const auto* fluent = f.get_fluent_from_reference(reference).get();
    return latest_writer.count(fluent) != 0 || (written && readers.count(reference) != 0);
  };
  for (Node* reference : reads) {
    if (follows(reference, false)) return false;
  }
  for (const auto& [reference, effect] : view.effects()) {
    if (follows(reference, true)) return false;
  }
  for (const auto& simulated : view.simulated_effects()) {
    for (Node* reference : simulated->fluents) {
      if (follows(reference, true)) return false;
    }
  }
  return touches;
}

// The steps of a path so far, with what they touched.
struct EarlierSteps {
  const std::vector<POTPlan::StepPtr>& steps;
  const LatestWriters& latest_writer;
  const EarlierReaders& readers;
};

// Puts `step`, of `view` reading `reads`, after the latest earlier writer of
// each fluent it reads or writes and after every earlier reader of each
// reference it writes. The fluents it writes, as written.
std::vector<const model::FluentImpl*> add_precedences(const model::ExpressionFactory& f,
                                                      POTPlan& plan, const EarlierSteps& earlier,
                                                      const POTPlan::StepPtr& step,
                                                      const ClassicalAction& view,
                                                      const std::unordered_set<Node*>& reads) {
  auto after_writer = [&](const model::FluentImpl* fluent) {
    auto writer = earlier.latest_writer.find(fluent);
    if (writer != earlier.latest_writer.end())
      plan.add_precedence(earlier.steps[writer->second], step);
  };
  std::vector<const model::FluentImpl*> writes;
  auto write = [&](Node* reference) {
    const auto* fluent = f.get_fluent_from_reference(reference).get();
    writes.push_back(fluent);
    after_writer(fluent);
    // Every earlier reader of the reference, not only those after the writer.
    auto readers = earlier.readers.find(reference);
    if (readers == earlier.readers.end()) return;
    for (std::size_t i : readers->second) plan.add_precedence(earlier.steps[i], step);
  };
  for (const auto& [reference, effect] : view.effects()) write(reference);
  for (const auto& simulated : view.simulated_effects()) {
    for (Node* reference : simulated->fluents) write(reference);
  }
  for (Node* reference : reads) after_writer(f.get_fluent_from_reference(reference).get());
  return writes;
}

}  // namespace

void DIdororPlanner::refuse_actions_without_duration() {
  didoror::refuse_actions_without_duration(env_, *problem(), transformers());
}

std::shared_ptr<Plan> DIdororPlanner::build_plan(SearchState& goal) {
  std::deque<SearchState*> path;
  SearchState* start = &goal;
  while (start->last_action() != nullptr) {
    path.push_front(start);
    start = start->parent();
  }
  return build_plan(path.size(), [&](std::size_t k) -> const SearchState& {
    return k == 0 ? *start : *path[k - 1];
  });
}

std::shared_ptr<Plan> DIdororPlanner::build_plan(
    std::size_t length, const std::function<const SearchState&(std::size_t)>& state_at) {
  auto& f = env_.expression_factory;
  auto plan = std::make_shared<POTPlan>(env_);
  model::ExpressionFreeVars free_vars(env_);
  std::vector<POTPlan::StepPtr> steps;
  // The earlier steps by what they touched: the latest writer of each
  // fluent, and the readers of each reference in step order.
  LatestWriters latest_writer;
  EarlierReaders readers;
  std::unordered_map<const model::ActionImpl*, const ClassicalAction*> view_of;
  if (length > 0) {
    for (const ClassicalAction& view : actions) view_of.emplace(view.action().get(), &view);
  }
  PathStateExpressions state_expression(fluent_index, f);
  const SearchState* before = &state_at(0);
  for (std::size_t k = 0; k < length; ++k) {
    const SearchState* state = &state_at(k + 1);
    auto action = state->last_action();
    std::unordered_set<Node*> reads;
    rational duration = step_duration(env_, fluent_index, *action, *before, free_vars, reads);
    // The search's own view of the action when it has one: building a view
    // afresh costs more than the rest of the step.
    std::optional<ClassicalAction> fresh;
    auto known = view_of.find(action.get());
    const ClassicalAction& view =
        known != view_of.end() ? *known->second : fresh.emplace(problem(), action);
    for (Node* r : free_vars(view.condition())) reads.insert(r);
    for (const auto& [reference, effect] : view.effects()) {
      for (Node* r : free_vars(effect->value)) reads.insert(r);
    }
    const bool after_literals =
        !literals_at_zero.empty() &&
        first_to_touch(f, view, reads, literals_at_zero, latest_writer, readers);
    auto step =
        plan->add_step(after_literals ? plan_epsilon(env_.configuration) : rational(0), action, {},
                       duration, state_expression(*state, static_cast<int>(k)), nullptr);
    const auto writes =
        add_precedences(f, *plan, {steps, latest_writer, readers}, step, view, reads);
    steps.push_back(step);
    for (const auto* fluent : writes) latest_writer[fluent] = k;
    for (Node* reference : reads) readers[reference].push_back(k);
    before = state;
  }
  return plan;
}

}  // namespace dravo::didoror
