// Ordering constraints that each step of the forward search adds to the new
// state's temporal network.

#include <algorithm>

#include "compilers/time_points.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "planners/temporal/ftp_planner.hpp"

namespace dravo::tp::ftp {

namespace {

bool is_effect(const Event* event) {
  return event->kind() == EFFECT || event->kind() == SIMULATED_EFFECT;
}

bool conflict(const std::set<Node*>& a, const std::set<Node*>& b) {
  return std::any_of(a.begin(), a.end(), [&](Node* fluent) { return b.count(fluent) != 0; });
}

}  // namespace

template <typename T>
void FtpPlanner::add_temporal_constraints(SearchState<T>* state, const EventInstance& applied,
                                          model::ExpressionFreeVars& free_vars) {
  auto& tn = *state->tn;
  const T eps = tn.epsilon;
  Event* e = applied.first;
  model::ExpressionFactory& f = environment().expression_factory;
  const std::set<Node*>& touched = tables->get_fluents(e, free_vars);
  if (environment().configuration.get_boolean_value("ftp-deordering")) {
    for (const auto& list : state->todo) {
      for (const auto& pending : list) {
        Event* q = pending.first;
        if (!is_effect(e)) {
          if (!is_effect(q)) continue;
          if (conflict(touched, tables->get_fluents(q, free_vars))) {
            tn.add_le(tn_interpreter, applied, pending, T(0));
            break;
          }
        } else if (conflict(touched, tables->get_fluents(q, free_vars))) {
          tn.add_le(tn_interpreter, applied, pending, -eps);
          break;
        }
      }
    }
    return;
  }
  if (state->path) tn.add_le(tn_interpreter, state->path->event_instance(), applied, T(0));
  for (const auto& list : state->todo) {
    for (const auto& pending : list) {
      Event* q = pending.first;
      T w(0);
      if (is_effect(e)) {
        if (!is_effect(q)) {
          bool opens_open = q->is_start_durative() && q->is_left_open_condition(f);
          w = opens_open ? T(0) : -eps;
        } else if (conflict(touched, tables->get_fluents(q, free_vars))) {
          w = -eps;
        }
      }
      tn.add_le(tn_interpreter, applied, pending, w);
    }
  }
}

template <typename T>
void FtpPlanner::add_temporal_constraints_in_action_opening(SearchState<T>* state,
                                                            const EventInstance& opened,
                                                            model::ExpressionFreeVars& free_vars) {
  auto& tn = *state->tn;
  const T eps = tn.epsilon;
  tn.add_le(tn_interpreter, EventInstance{tables->start_plan_event, 0}, opened, T(0));
  const std::set<Node*>& reads = tables->get_fluents(opened.first, free_vars);
  const std::vector<EventInstance>& own = state->todo.back();
  if (!environment().configuration.get_boolean_value("ftp-deordering")) {
    // What the new action's effects pinned to its start write.
    model::ExpressionFactory& f = environment().expression_factory;
    std::set<Node*> at_start;
    for (const auto& pending : own) {
      if (!is_effect(pending.first)) continue;
      auto at = timing(f, time_expression(*pending.first));
      if (!at.first || at.second != rational(0)) continue;
      const auto& writes = tables->get_fluents(pending.first, free_vars);
      at_start.insert(writes.begin(), writes.end());
    }
    // Every instance on the path is at most the next one's time (an applied
    // instance follows the one before it, an opening follows every one before
    // it, an effect by epsilon). So the newest instance alone orders the older
    // ones without a gap, and an effect followed by a later opening is already
    // epsilon before it: those constraints are implied and not added again.
    bool newest = true, opening_after = false;
    for (const StatePath* node = state->path.get(); node; node = node->parent_node()) {
      const EventInstance& p = node->event_instance();
      bool effect = is_effect(p.first);
      bool start = p.first->kind() == START_ACTION;
      // An earlier start reading what this start writes keeps its instant apart.
      bool apart = effect || (start && conflict(tables->get_fluents(p.first, free_vars), at_start));
      bool implied = !newest && (effect ? opening_after : !apart);
      if (!implied) tn.add_le(tn_interpreter, p, opened, apart ? -eps : T(0));
      newest = false;
      opening_after = opening_after || start;
    }
    for (const auto& list : state->todo) {
      bool own_list = &list == &own;
      for (const auto& pending : list) {
        // A pending effect of another happening on what this start reads
        // comes at least epsilon after the start.
        bool apart = !own_list && is_effect(pending.first) &&
                     conflict(reads, tables->get_fluents(pending.first, free_vars));
        tn.add_le(tn_interpreter, opened, pending, apart ? -eps : T(0));
      }
    }
    return;
  }
  // Deordering: after the latest writer of each fluent read at the start.
  for (Node* fluent : reads) {
    for (auto node = state->path; node; node = node->parent()) {
      const EventInstance& p = node->event_instance();
      if (!is_effect(p.first)) continue;
      if (tables->get_fluents(p.first, free_vars).count(fluent)) {
        tn.add_le(tn_interpreter, p, opened, -eps);
        break;
      }
    }
  }
  // The action's own pending instances against the applied ones.
  for (const auto& pending : own) {
    bool pending_effect = is_effect(pending.first);
    for (Node* fluent : tables->get_fluents(pending.first, free_vars)) {
      bool found = false;
      for (auto node = state->path; node; node = node->parent()) {
        const EventInstance& p = node->event_instance();
        bool touches = tables->get_fluents(p.first, free_vars).count(fluent) != 0;
        if (!found) {
          if (is_effect(p.first)) {
            if (touches) {
              tn.add_le(tn_interpreter, p, pending, -eps);
              found = true;
            }
          } else if (pending_effect) {
            if (touches) tn.add_le(tn_interpreter, p, pending, T(0));
          } else {
            break;
          }
        } else {
          if (!pending_effect) break;
          if (!is_effect(p.first) && touches) tn.add_le(tn_interpreter, p, pending, T(0));
        }
      }
    }
  }
  // Pending writers of what the start reads come after it.
  for (const auto& list : state->todo) {
    for (const auto& pending : list) {
      if (!is_effect(pending.first)) continue;
      if (conflict(reads, tables->get_fluents(pending.first, free_vars))) {
        tn.add_le(tn_interpreter, opened, pending, T(0));
        break;
      }
    }
  }
}

template void FtpPlanner::add_temporal_constraints<double>(SearchState<double>*,
                                                           const EventInstance&,
                                                           model::ExpressionFreeVars&);
template void FtpPlanner::add_temporal_constraints<rational>(SearchState<rational>*,
                                                             const EventInstance&,
                                                             model::ExpressionFreeVars&);
template void FtpPlanner::add_temporal_constraints_in_action_opening<double>(
    SearchState<double>*, const EventInstance&, model::ExpressionFreeVars&);
template void FtpPlanner::add_temporal_constraints_in_action_opening<rational>(
    SearchState<rational>*, const EventInstance&, model::ExpressionFreeVars&);

}  // namespace dravo::tp::ftp
