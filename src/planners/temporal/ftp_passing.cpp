// Time passing to the plan's end: once no step runs, the problem's own timed
// events still pending happen in one successor, in time order, and the goals
// at the plan's end are checked after the last of them.

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "planners/temporal/ftp_planner.hpp"

namespace dravo::tp::ftp {

bool FtpPlanner::may_pass_to_end(const SearchState<double>& state) const {
  // The position in the plan-start list of its first pending event.
  std::size_t next = tables->global_start_events.size();
  bool effect_pending = false;
  for (const auto& list : state.todo) {
    // A step still runs (an opening without events holds an empty list).
    if (!tables->is_fixed_list(list)) return false;
    const EventTables::FixedTime& head = *tables->fixed_time(list.front().first);
    if (head.from_start) next = head.position;
    effect_pending = effect_pending || tables->holds_timed_effect(list);
  }
  if (!effect_pending) return false;
  // Without steps the pending timed effects alone change what the goals read:
  // where they leave a goal atom wrong, passing would be refused at the end.
  model::ExpressionFactory& f = environment().expression_factory;
  for (const auto& goal : tables->goal_atoms) {
    bool set_later = goal.last_set != Event::npos && goal.last_set >= next;
    if (set_later && !goal.value_known) continue;
    Node* now = set_later ? nullptr : state.value(fluent_index, goal.atom);
    if (now != nullptr && !f.is_boolean_constant(now)) continue;
    bool value = set_later ? goal.last_value : f.get_boolean_constant(now);
    if (value != goal.wanted) return false;
  }
  return true;
}

FtpPlanner::OwnedState<double> FtpPlanner::pass_to_end(SearchState<double>* state,
                                                       model::ExpressionFreeVars& free_vars,
                                                       OrderingRules rules) {
  if (!may_pass_to_end(*state)) return nullptr;
  // The plan-start list comes first: the plan ends after its timed effects.
  OwnedState<double> passed =
      get_new_state(state, state->todo.front().front(), free_vars, false, rules);
  while (passed && !passed->todo.empty()) {
    EventInstance head = passed->todo.front().front();
    passed = get_new_state(std::move(passed), head, free_vars, false, rules);
  }
  if (!passed) return nullptr;
  // One step of the search, however many events passed.
  passed->set_g(state->g() + 1);
  if (!set_heuristics(passed.get())) return nullptr;
  return passed;
}

}  // namespace dravo::tp::ftp
