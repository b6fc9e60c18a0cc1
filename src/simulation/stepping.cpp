// Episodes: stepping through the successor cache, episode end and rewards.

#include <algorithm>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "plans/expression_evaluator.hpp"
#include "simulation/rl_simulator.hpp"

namespace dravo::tp::ftp {

long RLSimulator::todo_of(const SimState& state, const ActionPtr& action) const {
  for (std::size_t i = 0; i < state.todo.size(); ++i) {
    const auto& list = state.todo[i];
    if (!list.empty() && list.front().first->action() == action) return static_cast<long>(i);
  }
  return -1;
}

SimStatePtr RLSimulator::step(const SimStatePtr& state, std::size_t index,
                              bool compute_heuristics) {
  const std::size_t scores = origin(state).scores;
  StepKey key(state, index);
  if (const SimStatePtr* cached = successor_cache.find(key)) return *cached;
  // A successor copies its parent's scores and the planner writes one per
  // heuristic: more heuristics than the state has room for would write past
  // them (a later initial state may have rebuilt a longer list).
  if (compute_heuristics && scores < std::max<std::size_t>(heuristics.size(), 1)) {
    throw InvalidParameterError("The state has room for the scores of ")
        << scores << " heuristics, the simulator now has " << heuristics.size()
        << ": start from a new initial state";
  }

  model::ExpressionFreeVars free_vars(environment());
  OwnedState<double> next;
  if (index < action_list.size()) {
    const ActionPtr& action = action_list[index];
    const long running = todo_of(*state, action);
    next = running >= 0 ? get_new_state<double>(state.get(), state->todo[running].front(),
                                                free_vars, compute_heuristics)
                        : get_new_state<double>(state.get(), action, free_vars, compute_heuristics);
  } else {
    // The checked access throws std::out_of_range with the standard
    // library's range-check text for a list the state does not have.
    // The planner leaves an empty list behind an action without events to
    // wait for: there is nothing to apply, so no successor.
    const auto& list = state->todo.at(index - action_list.size());
    if (!list.empty()) {
      next = get_new_state<double>(state.get(), list.front(), free_vars, compute_heuristics);
    }
  }
  SimStatePtr successor = adopt(next.release(), scores);
  successor_cache.put(key, successor);
  return successor;
}

bool RLSimulator::done(const SimStatePtr& state) const {
  return is_goal(owned(state)) || static_cast<std::size_t>(state->g()) >= plan_size_bound;
}

double RLSimulator::reward(const SimStatePtr& previous, const SimStatePtr& next) {
  owned(previous);
  if (is_goal(owned(next))) return 1.0;
  if (end_goals.empty()) return 0.0;
  Environment& env = environment();
  model::ExpressionFactory& f = env.expression_factory;
  ExpressionEvaluator before(env, fluent_index, *previous);
  ExpressionEvaluator after(env, fluent_index, *next);
  auto holds = [&](ExpressionEvaluator& in, Node* goal) {
    Node* value = in(goal);
    return f.is_boolean_constant(value) && f.get_boolean_constant(value);
  };
  const long mode = env.configuration.get_integer_value("subgoals-reward");
  std::size_t count = 0;
  for (Node* goal : end_goals) {
    switch (mode) {
      case 1:
        if (holds(after, goal) && rewarded_goals.insert(goal).second) ++count;
        break;
      case 2:
        if (!holds(before, goal) && holds(after, goal)) ++count;
        break;
      case 3:
        if (holds(after, goal)) ++count;
        break;
      default:
        break;
    }
  }
  return static_cast<double>(count) / static_cast<double>(end_goals.size()) * 1e-5;
}

bool RLSimulator::is_applicable(const SimStatePtr& state, std::size_t index) {
  owned(state);
  if (index >= action_list.size()) return true;
  return FtpPlanner::is_applicable<double>(state.get(), action_list[index]);
}

bool RLSimulator::is_running(const SimStatePtr& state, std::size_t index) const {
  owned(state);
  if (index >= action_list.size()) return true;
  return todo_of(*state, action_list[index]) >= 0;
}

bool RLSimulator::is_never_applicable(std::size_t index) const {
  if (index >= action_list.size()) return false;
  model::ExpressionFactory& f = environment().expression_factory;
  auto is_false = [&](Node* e) { return f.is_boolean_constant(e) && !f.get_boolean_constant(e); };
  for (Node* statement : action_list[index]->expressions) {
    if (is_false(statement)) return true;
    if (f.is_temporal_expression(statement) && is_false(statement->children[1])) return true;
  }
  return false;
}

}  // namespace dravo::tp::ftp
