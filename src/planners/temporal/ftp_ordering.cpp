// Ordering constraints that each step of the forward search adds to the new
// state's temporal network.

#include <algorithm>
#include <functional>

#include "compilers/time_points.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "planners/temporal/ftp_planner.hpp"

namespace dravo::tp::ftp {

namespace {

bool is_effect(const Event* event) {
  return event->kind() == EFFECT || event->kind() == SIMULATED_EFFECT;
}

bool conflict(const EventTables::FluentSet& a, const EventTables::FluentSet& b) {
  return EventTables::share_fluent(a, b);
}

bool touches(const EventTables::FluentSet& fluents, Node* fluent) {
  return std::binary_search(fluents.begin(), fluents.end(), fluent, std::less<Node*>());
}

}  // namespace

const EventTables::FluentSet& FtpPlanner::start_writes(const dravo::SearchState& state,
                                                       const ActionPtr& action,
                                                       model::ExpressionFreeVars& free_vars) {
  opening(state, action);  // known from the action's first opening on
  Opening& known = openings.at(action.get());
  if (known.start_writes_known) return known.start_writes;
  model::ExpressionFactory& f = environment().expression_factory;
  // The effects of the action's own todo list (its placements not active at
  // the start) that are pinned to its start.
  EventTables::FluentSet writes;
  for (const auto& placement : known.events) {
    Event* event = placement.event;
    if (placement.active_at_start || !is_effect(event)) continue;
    auto at = timing(f, time_expression(*event));
    if (!at.first || at.second != rational(0)) continue;
    const auto& fluents = tables->get_fluents(event, free_vars);
    writes.insert(writes.end(), fluents.begin(), fluents.end());
  }
  std::sort(writes.begin(), writes.end(), std::less<Node*>());
  writes.erase(std::unique(writes.begin(), writes.end()), writes.end());
  known.start_writes = std::move(writes);
  known.start_writes_known = true;
  return known.start_writes;
}

template <typename T>
void FtpPlanner::add_temporal_constraints(SearchState<T>* state, const EventInstance& applied,
                                          model::ExpressionFreeVars& free_vars) {
  auto& tn = state->tn;
  const T eps = tn.epsilon;
  // The network of a refused step goes with its state: once inconsistent it
  // needs no more points or constraints.
  auto le = [&](const EventInstance& a, const EventInstance& b, const T& w) {
    if (tn.consistent) tn.add_le(tn_interpreter, a, b, w);
  };
  Event* e = applied.first;
  model::ExpressionFactory& f = environment().expression_factory;
  const EventTables::FluentSet& touched = tables->get_fluents(e, free_vars);
  if (deordering()) {
    for (const auto& list : state->todo) {
      for (const auto& pending : list) {
        Event* q = pending.first;
        if (!is_effect(e)) {
          if (!is_effect(q)) continue;
          if (conflict(touched, tables->get_fluents(q, free_vars))) {
            le(applied, pending, T(0));
            break;
          }
        } else if (conflict(touched, tables->get_fluents(q, free_vars))) {
          le(applied, pending, -eps);
          break;
        }
      }
    }
    return;
  }
  if (state->path) le(state->path->event_instance(), applied, T(0));
  for (const auto& list : state->todo) {
    if (!tn.consistent) return;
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
      le(applied, pending, w);
    }
  }
}

template <typename T>
void FtpPlanner::add_temporal_constraints_in_action_opening(SearchState<T>* state,
                                                            const EventInstance& opened,
                                                            model::ExpressionFreeVars& free_vars) {
  auto& tn = state->tn;
  const T eps = tn.epsilon;
  // The network of a refused step goes with its state: once inconsistent it
  // needs no more points or constraints.
  auto le = [&](const EventInstance& a, const EventInstance& b, const T& w) {
    if (tn.consistent) tn.add_le(tn_interpreter, a, b, w);
  };
  le(EventInstance{tables->start_plan_event, 0}, opened, T(0));
  const EventTables::FluentSet& reads = tables->get_fluents(opened.first, free_vars);
  const TodoLists::List own = state->todo.back();
  if (!deordering()) {
    // What the new action's effects pinned to its start write.
    const EventTables::FluentSet& at_start =
        start_writes(*state, opened.first->action(), free_vars);
    // Every instance on the path is at most the next one's time (an applied
    // instance follows the one before it, an opening follows every one before
    // it, an effect by epsilon). So the newest instance alone orders the older
    // ones without a gap, and an effect followed by a later opening is already
    // epsilon before it: those constraints are implied and not added again.
    // Past an opening only earlier starts reading what this start writes are
    // left: the walk goes on from start to start, and ends there when this
    // start writes nothing.
    // An earlier start reading what this start writes keeps its instant apart.
    auto start_apart = [&](const EventInstance& p) {
      return !at_start.empty() && conflict(tables->get_fluents(p.first, free_vars), at_start);
    };
    bool newest = true;
    const StatePath* node = state->path.get();
    for (; node; node = node->parent_node()) {
      const EventInstance& p = node->event_instance();
      bool effect = is_effect(p.first);
      bool start = p.first->kind() == START_ACTION;
      bool apart = effect || (start && start_apart(p));
      bool implied = !newest && !effect && !apart;
      if (!implied) le(p, opened, apart ? -eps : T(0));
      newest = false;
      if (start) break;
    }
    if (node && !at_start.empty()) {
      for (node = node->start_before(); node && tn.consistent; node = node->start_before()) {
        const EventInstance& p = node->event_instance();
        if (start_apart(p)) le(p, opened, -eps);
      }
    }
    const std::size_t own_index = state->todo.size() - 1;
    for (std::size_t i = 0; i < state->todo.size() && tn.consistent; ++i) {
      bool own_list = i == own_index;
      for (const auto& pending : state->todo[i]) {
        // A pending effect of another happening on what this start reads
        // comes at least epsilon after the start.
        bool apart = !own_list && is_effect(pending.first) &&
                     conflict(reads, tables->get_fluents(pending.first, free_vars));
        le(opened, pending, apart ? -eps : T(0));
      }
    }
    return;
  }
  // Deordering: after the latest writer of each fluent read at the start.
  for (Node* fluent : reads) {
    for (auto node = state->path; node; node = node->parent()) {
      const EventInstance& p = node->event_instance();
      if (!is_effect(p.first)) continue;
      if (touches(tables->get_fluents(p.first, free_vars), fluent)) {
        le(p, opened, -eps);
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
        bool hits = touches(tables->get_fluents(p.first, free_vars), fluent);
        if (!found) {
          if (is_effect(p.first)) {
            if (hits) {
              le(p, pending, -eps);
              found = true;
            }
          } else if (pending_effect) {
            if (hits) le(p, pending, T(0));
          } else {
            break;
          }
        } else {
          if (!pending_effect) break;
          if (!is_effect(p.first) && hits) le(p, pending, T(0));
        }
      }
    }
  }
  // Pending writers of what the start reads come after it.
  for (const auto& list : state->todo) {
    for (const auto& pending : list) {
      if (!is_effect(pending.first)) continue;
      if (conflict(reads, tables->get_fluents(pending.first, free_vars))) {
        le(opened, pending, T(0));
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
