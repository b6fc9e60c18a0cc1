// Ordering constraints that each step of the forward search adds to the new
// state's temporal network.

#include <algorithm>
#include <functional>
#include <optional>

#include "compilers/time_points.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "planners/temporal/path_touches.hpp"

namespace dravo::tp::ftp {

namespace {

bool is_effect(const Event* event) {
  return event->kind() == EFFECT || event->kind() == SIMULATED_EFFECT;
}

// Whether an applied instance and a pending one belong to one happening's
// action instance: an action runs once at a time, so a pending event of the
// applied event's action is of the same opening. The problem's own timed
// events count as one.
bool same_opening(const Event* applied, const Event* pending) {
  return applied->action() == pending->action();
}

// Event::reads_nothing_where_due.
bool reads_nothing_where_due(model::ExpressionFactory& f, const Event* event) {
  return event->reads_nothing_where_due(f);
}

// Whether a pending condition may share the instant of an effect applied
// before it: one that reads nothing there, but a closing only for a problem
// read from PDDL (`pddl`) under its own rules (the library keeps a closing
// epsilon after the effects on what it reads, and so do the cautious rules)
// and only after an effect on what it reads (the others it meets as any
// condition meets an effect it does not interfere with: follow_weight).
bool meets_applied_effect(model::ExpressionFactory& f, const EventTables& tables, bool pddl,
                          OrderingRules rules, const Event* effect, const Event* pending) {
  if (!reads_nothing_where_due(f, pending)) return false;
  if (pending->is_start_durative()) return true;
  return pddl && rules == OrderingRules::problems_own && tables.interfere(effect, pending, rules);
}

// The problem's own timed events of a todo list are pinned to one plan
// anchor at keys that do not fall along the list, so t(x) <= t(q) + w for a
// pending q implies the same for every later q' with key(q') + w' no lower.
// Calls `le(q, w)` for the first pending instance and for each later one
// whose order is not implied so, with w = `weight(q)` (0 or -epsilon).
template <typename T, typename Weight, typename Le>
void order_before_fixed_list(const EventTables& tables, TodoLists::List list,
                             const rational& epsilon, Weight&& weight, Le&& le) {
  std::optional<rational> reach;  // the lowest key + w ordered so far
  for (const auto& pending : list) {
    const rational& key = tables.fixed_time(pending.first)->key;
    // With w at least -epsilon, nothing from here on can be lower.
    if (reach && key - epsilon >= *reach) return;
    const T w = weight(pending);
    rational here = w < T(0) ? key - epsilon : key;
    if (reach && here >= *reach) continue;
    le(pending, w);
    reach = std::move(here);
  }
}

// The constraints that opening an action adds to its state's network.
template <typename T>
struct OpeningOrder {
  FtpPlanner& planner;
  SearchState<T>& state;
  EventTables& tables;
  PathTouches& touched;
  const EventInstance& opened;
  bool pddl;  // the problem was read from PDDL
  OrderingRules rules;

  // The network of a refused step goes with its state: once inconsistent it
  // needs no more points or constraints.
  void le(const EventInstance& a, const EventInstance& b, const T& w) {
    if (state.tn.consistent) planner.add_le(state, a, b, w);
  }
  const EventTables::FluentSet& fluents(const Event* event) const {
    return tables.get_fluents(event);
  }
  // The applied instances that touch `fluent`, newest first.
  PathTouches::NewestFirst touches(Node* fluent) const { return touched.of(state.path, fluent); }
  T eps() const { return state.tn.epsilon; }
  // The weight that orders `a` before `b`, of different openings: -epsilon
  // when they interfere under PDDL 2.1 (epsilon apart), else 0 (not after).
  T separation_weight(const EventInstance& a, const EventInstance& b) const {
    return planner.pddl_apart(a.first, b.first, rules) ? -eps() : T(0);
  }
  // The weight that orders the applied `effect` before the pending `b` of the
  // new opening, on a fluent both touch.
  T after_effect_weight(const EventInstance& effect, const EventInstance& b) const {
    bool meets = is_effect(b.first)
                     ? !tables.effects_clash(effect.first, b.first, rules)
                     : meets_applied_effect(planner.environment().expression_factory, tables, pddl,
                                            rules, effect.first, b.first);
    return meets ? T(0) : -eps();
  }
};

// PDDL 2.1's own rules keep the opening epsilon after the applied instances
// that interfere with an event that may share its instant (`near_start`,
// Opening::near_start), and let the others meet it; but the effects of steps
// stay epsilon before it, as before the cautious rules' openings (a search
// whose openings met every effect they do not interfere with would take the
// orderings of every instant apart), and the problem's own timed effects
// only where they interfere. Every instance on the path is at most the next
// one's time, so the newest applied instance is ordered before the opening,
// and the walk ends at the newest one kept epsilon before it: the older ones
// are epsilon before it through that one.
template <typename T>
void order_after_interfering(OpeningOrder<T>& order, const std::vector<Event*>& near_start) {
  model::ExpressionFactory& f = order.planner.environment().expression_factory;
  auto apart = [&](const Event* applied) {
    if (is_effect(applied) && !order.tables.fixed_time(applied)) return true;
    if (reads_nothing_where_due(f, applied)) return false;
    return std::any_of(near_start.begin(), near_start.end(), [&](const Event* near) {
      return order.tables.interfere(applied, near, order.rules);
    });
  };
  bool newest = true;
  for (const StatePath* node = order.state.path.get(); node && order.state.tn.consistent;
       node = node->parent_node()) {
    const EventInstance& p = node->event_instance();
    if (apart(p.first)) {
      order.le(p, order.opened, -order.eps());
      return;
    }
    if (newest) order.le(p, order.opened, T(0));
    newest = false;
  }
}

// Every instance on the path is at most the next one's time (an applied
// instance follows the one before it, an opening follows every one before it,
// an effect by epsilon). So the newest instance alone orders the older ones
// without a gap, and an effect followed by a later opening is already epsilon
// before it: those constraints are implied and not added again. Past an
// opening only earlier starts reading what this start writes (`at_start`) are
// left: the walk goes on from start to start, and ends there when this start
// writes nothing. Such a start keeps its instant apart; under the cautious
// rules of a problem read from PDDL (`pddl`) so does every applied condition
// on what this start writes, and the walk goes on through all instances up to
// the newest applied effect: what lies before that effect is at most its
// time, epsilon before the opening. (The library's rules, and the cautious
// ones; PDDL 2.1's own: order_after_interfering.)
template <typename T>
void order_after_applied(OpeningOrder<T>& order, const EventTables::FluentSet& at_start) {
  const bool pddl = order.pddl;
  const T eps = order.eps();
  auto start_apart = [&](const EventInstance& p) {
    bool reads = p.first->kind() == START_ACTION || (pddl && p.first->kind() == CONDITION);
    if (!reads || at_start.empty() || !order.fluents(p.first).shares_with(at_start)) return false;
    if (p.first->kind() == START_ACTION || order.rules == OrderingRules::cautious) return true;
    return !reads_nothing_where_due(order.planner.environment().expression_factory, p.first);
  };
  bool newest = true, effect_seen = false;
  // Whether a timed effect of the problem from the plan start, or from its
  // end, has been ordered (or there is none): the older ones of its list are
  // pinned before it, and a walk past them all passes over the rest.
  bool fixed_effect_seen[2] = {!order.tables.has_timed_effects[0],
                               !order.tables.has_timed_effects[1]};
  auto older = [&](const StatePath* n) {
    return fixed_effect_seen[0] && fixed_effect_seen[1] ? n->past_problem_effects()
                                                        : n->parent_node();
  };
  const StatePath* node = order.state.path.get();
  for (; node; node = older(node)) {
    const EventInstance& p = node->event_instance();
    bool effect = is_effect(p.first);
    bool start = p.first->kind() == START_ACTION;
    bool apart = effect || start_apart(p);
    bool implied = !newest && !effect && !apart;
    if (const auto* fixed = order.tables.fixed_time(p.first); fixed && effect) {
      implied = fixed_effect_seen[fixed->from_start];
      fixed_effect_seen[fixed->from_start] = true;
    }
    if (!implied) order.le(p, order.opened, apart ? -eps : T(0));
    newest = false;
    effect_seen = effect_seen || effect;
    if (start) break;
  }
  if (!node || at_start.empty() || (pddl && effect_seen)) return;
  auto before = [pddl](const StatePath* n) { return pddl ? n->parent_node() : n->start_before(); };
  for (node = before(node); node && order.state.tn.consistent; node = before(node)) {
    const EventInstance& p = node->event_instance();
    if (pddl && is_effect(p.first)) return;
    if (start_apart(p)) order.le(p, order.opened, -eps);
  }
}

// Every pending instance comes after the opening; a pending effect of another
// happening on what the start `reads` comes at least epsilon after it.
template <typename T>
void order_pending_after_opening(OpeningOrder<T>& order, const EventTables::FluentSet& reads) {
  auto& todo = order.state.todo;
  const std::size_t own_index = todo.size() - 1;
  for (std::size_t i = 0; i < todo.size() && order.state.tn.consistent; ++i) {
    bool own_list = i == own_index;
    auto weight = [&](const EventInstance& pending) {
      bool apart =
          !own_list && is_effect(pending.first) && reads.shares_with(order.fluents(pending.first));
      return apart ? -order.eps() : T(0);
    };
    auto le = [&](const EventInstance& pending, const T& w) { order.le(order.opened, pending, w); };
    if (order.tables.is_fixed_list(todo[i])) {
      order_before_fixed_list<T>(order.tables, todo[i], order.planner.epsilon, weight, le);
      continue;
    }
    for (const auto& pending : todo[i]) le(pending, weight(pending));
  }
}

// The new action's events that may fall less than epsilon after its start
// (Opening::close_after_start) keep epsilon after the applied instances they
// interfere with under PDDL 2.1, as a pending event keeps after an applied
// one (follow_weight), where the start may meet those instances: a step
// shorter than epsilon ends epsilon after a timed effect or a condition on
// what it changes there. Every applied effect of a step is epsilon before
// the opening by both rule sets, and what lies before it on the path is at
// most its time: the walk ends there.
template <typename T>
void order_close_events_after_path(OpeningOrder<T>& order, const std::vector<Event*>& close) {
  if (close.empty()) return;
  const TodoLists::List own = order.state.todo.back();
  for (const StatePath* node = order.state.path.get(); node && order.state.tn.consistent;
       node = node->parent_node()) {
    const EventInstance& applied = node->event_instance();
    if (is_effect(applied.first) && !order.tables.fixed_time(applied.first)) return;
    for (const auto& pending : own) {
      bool is_close = std::find(close.begin(), close.end(), pending.first) != close.end();
      if (is_close && order.planner.pddl_apart(applied.first, pending.first, order.rules)) {
        order.le(applied, pending, -order.eps());
      }
    }
  }
}

// Without deordering the opening is placed after the applied instances and
// before every pending one.
template <typename T>
void order_opening_after_path(OpeningOrder<T>& order, const EventTables::FluentSet& reads,
                              const EventTables::FluentSet& at_start,
                              const std::vector<Event*>& near_start,
                              const std::vector<Event*>& close_after_start) {
  if (order.pddl && order.rules == OrderingRules::problems_own) {
    order_after_interfering(order, near_start);
  } else {
    order_after_applied(order, at_start);
  }
  order_close_events_after_path(order, close_after_start);
  order_pending_after_opening(order, reads);
}

// After the latest applied writer of each fluent the start `reads`.
template <typename T>
void order_after_latest_writers(OpeningOrder<T>& order, const EventTables::FluentSet& reads) {
  for (Node* fluent : reads) {
    for (const auto& touch : order.touches(fluent)) {
      if (!touch.effect) continue;
      order.le(*touch.instance, order.opened, -order.eps());
      break;
    }
  }
}

// One pending instance of the new action against the applied instances that
// touch `fluent`, newest first: a pending effect comes after every condition
// on it (epsilon after one it interferes with under PDDL 2.1), after the
// latest effect on it and epsilon after the latest one it clashes with (the
// effects on a fluent follow one another along the path, so an agreeing one
// that it meets may lie less than epsilon after one that clashes); a pending
// condition comes after the latest effect on it, which the state's value of
// it comes from (epsilon after, where it reads that instant).
template <typename T>
void order_own_pending_on(OpeningOrder<T>& order, const EventInstance& pending, Node* fluent) {
  bool pending_effect = is_effect(pending.first);
  bool newest_effect = true, clash_found = false;
  for (const auto& touch : order.touches(fluent)) {
    const EventInstance& p = *touch.instance;
    if (touch.effect) {
      if (clash_found) continue;
      const T w = order.after_effect_weight(p, pending);
      // Past the newest effect only the first one it clashes with is not
      // implied by the order of the effects.
      if (newest_effect || w < T(0)) order.le(p, pending, w);
      newest_effect = false;
      clash_found = w < T(0);
      if (!pending_effect) return;
    } else if (pending_effect) {
      order.le(p, pending, order.separation_weight(p, pending));
    }
  }
}

// With deordering only instances touching a common fluent are ordered: the
// opening after the latest writers of what it reads, the action's own pending
// instances against the applied ones, and the first pending writer in each
// todo list of what the start reads after the opening (epsilon after, in
// another action's list, when they interfere under PDDL 2.1).
template <typename T>
void order_opening_by_fluents(OpeningOrder<T>& order, const EventTables::FluentSet& reads) {
  order_after_latest_writers(order, reads);
  for (const auto& pending : order.state.todo.back()) {
    for (Node* fluent : order.fluents(pending.first)) order_own_pending_on(order, pending, fluent);
  }
  const auto& todo = order.state.todo;
  for (std::size_t i = 0; i < todo.size(); ++i) {
    bool own_list = i + 1 == todo.size();
    for (const auto& pending : todo[i]) {
      if (!is_effect(pending.first)) continue;
      if (reads.shares_with(order.fluents(pending.first))) {
        order.le(order.opened, pending,
                 own_list ? T(0) : order.separation_weight(order.opened, pending));
        break;
      }
    }
  }
}

}  // namespace

bool FtpPlanner::pddl_apart(const Event* a, const Event* b, OrderingRules rules) const {
  if (!from_pddl || !tables->interfere(a, b, rules)) return false;
  // The cautious rules read every condition where its interval opens and closes.
  if (rules == OrderingRules::cautious) return true;
  model::ExpressionFactory& f = environment().expression_factory;
  return !reads_nothing_where_due(f, a) && !reads_nothing_where_due(f, b);
}

const EventTables::FluentSet& FtpPlanner::start_writes(const dravo::SearchState& state,
                                                       const ActionPtr& action,
                                                       OrderingRules rules) {
  opening(state, action, rules);  // known from the action's first opening on
  Opening& known = openings_by(rules).at(action.get());
  if (known.start_writes_known) return known.start_writes;
  model::ExpressionFactory& f = environment().expression_factory;
  // The effects of the action's own todo list (its placements not active at
  // the start) that are pinned to its start.
  std::vector<Node*> writes;
  for (const auto& placement : known.events) {
    Event* event = placement.event;
    if (placement.active_at_start || !is_effect(event)) continue;
    auto at = timing(f, time_expression(*event));
    if (!at.first || at.second != rational(0)) continue;
    const auto& fluents = tables->get_fluents(event);
    writes.insert(writes.end(), fluents.begin(), fluents.end());
  }
  known.start_writes = EventTables::FluentSet(std::move(writes));
  known.start_writes_known = true;
  return known.start_writes;
}

template <typename T>
T FtpPlanner::follow_weight(const Event* applied, const Event* pending, const T& eps,
                            OrderingRules rules) {
  if (!is_effect(applied)) {
    // A pending effect of another happening that interferes under PDDL 2.1
    // with the applied condition: epsilon apart, not only in order.
    bool apart = is_effect(pending) && !same_opening(applied, pending) &&
                 pddl_apart(applied, pending, rules);
    return apart ? -eps : T(0);
  }
  if (meets_applied_effect(environment().expression_factory, *tables, from_pddl, rules, applied,
                           pending)) {
    return T(0);
  }
  // An action's own events are pinned to its start and end: they keep their
  // order, however short the action runs. Two that interfere stay epsilon
  // apart; for a problem read from PDDL they only must not meet, which the
  // duration of the opening sees to (Opening::start_meets_end_apart).
  if (applied->action() != nullptr && same_opening(applied, pending)) {
    return !from_pddl && tables->interfere(applied, pending, rules) ? -eps : T(0);
  }
  if (!is_effect(pending)) {
    // Under PDDL 2.1's own rules the closing of a condition of another
    // happening, open where it closes, may meet an effect it does not
    // interfere with (steps that start together may end as close as their
    // durations put them); the cautious rules read it where it closes. So
    // may any condition meet one of the problem's timed effects that it does
    // not interfere with: the literal's time is the problem's, which orders
    // nothing else. A condition that reads at its instant keeps epsilon
    // after an effect of a step, which PDDL 2.1 does not ask where they do
    // not interfere: a tree search whose conditions met every such effect
    // would take the orderings of every instant apart, with no end on a
    // problem without a plan.
    bool meets = from_pddl && rules == OrderingRules::problems_own &&
                 !tables->interfere(applied, pending, rules) &&
                 (tables->fixed_time(applied) ||
                  reads_nothing_where_due(environment().expression_factory, pending));
    return meets ? T(0) : -eps;
  }
  return tables->effects_clash(applied, pending, rules) ? -eps : T(0);
}

// Without deordering every pending instance follows the applied one; with
// it only the first in each todo list that touches a common fluent does, an
// effect or after an effect, and past those that may meet an applied effect
// (passes_over) the next one.
template <typename T>
void FtpPlanner::add_temporal_constraints(SearchState<T>* state, const EventInstance& applied,
                                          OrderingRules rules) {
  auto& tn = state->tn;
  const T eps = tn.epsilon;
  Event* e = applied.first;
  // The rest of the applied event's own list, if it is one of the problem's
  // own timed events, is pinned after it already, as far from it as the
  // problem places it.
  const EventTables::FixedTime* fixed = tables->fixed_time(e);
  auto own_fixed_list = [&](TodoLists::List list) {
    return fixed && tables->is_fixed_list(list) &&
           tables->fixed_time(list.front().first)->from_start == fixed->from_start;
  };
  if (!deordering()) {
    if (state->path) add_le(*state, state->path->event_instance(), applied, T(0));
    auto weight = [&](const EventInstance& pending) {
      return follow_weight(e, pending.first, eps, rules);
    };
    auto le = [&](const EventInstance& pending, const T& w) {
      // The network of a refused step goes with its state.
      if (tn.consistent) add_le(*state, applied, pending, w);
    };
    for (const auto& list : state->todo) {
      if (!tn.consistent) return;
      if (own_fixed_list(list)) continue;
      if (tables->is_fixed_list(list)) {
        order_before_fixed_list<T>(*tables, list, epsilon, weight, le);
      } else {
        for (const auto& pending : list) le(pending, weight(pending));
      }
    }
    return;
  }
  const EventTables::FluentSet& touched = tables->get_fluents(e);
  model::ExpressionFactory& f = environment().expression_factory;
  // Whether the applied effect leaves later instances of a list to order
  // past pending `q`, which it may meet: a condition that reads nothing
  // there, or an effect that agrees with it (a later one that clashes, less
  // than epsilon after `q`, still keeps epsilon after the applied effect).
  auto passes_over = [&](const Event* q, const T& w) {
    if (!is_effect(e)) return false;
    return is_effect(q) ? !(w < T(0)) : meets_applied_effect(f, *tables, from_pddl, rules, e, q);
  };
  for (const auto& list : state->todo) {
    if (own_fixed_list(list)) continue;
    for (const auto& pending : list) {
      Event* q = pending.first;
      if (!is_effect(e) && !is_effect(q)) continue;
      if (!touched.shares_with(tables->get_fluents(q))) continue;
      const T w = follow_weight(e, q, eps, rules);
      if (tn.consistent) add_le(*state, applied, pending, w);
      if (!passes_over(q, w)) break;
    }
  }
}

template <typename T>
void FtpPlanner::add_temporal_constraints_in_action_opening(SearchState<T>* state,
                                                            const EventInstance& opened,
                                                            OrderingRules rules) {
  auto& touches = path_touches[static_cast<std::size_t>(rules)];
  if (!touches) touches.emplace(*tables);
  OpeningOrder<T> order{*this, *state, *tables, *touches, opened, from_pddl, rules};
  order.le(EventInstance{tables->start_plan_event, 0}, opened, T(0));
  const EventTables::FluentSet& reads = order.fluents(opened.first);
  if (deordering()) {
    order_opening_by_fluents(order, reads);
    note_wider_meetings(*state, rules);
    return;
  }
  // What the new action's effects pinned to its start write.
  const ActionPtr& action = opened.first->action();
  const EventTables::FluentSet& at_start = start_writes(*state, action, rules);
  const Opening& known = openings_by(rules).at(action.get());
  order_opening_after_path(order, reads, at_start, known.near_start, known.close_after_start);
  note_wider_meetings(*state, rules);
}

bool FtpPlanner::follows_closer_by_own_rules(const Event* earlier, const Event* later) {
  // The weights are 0 or -epsilon, which compare alike at any epsilon above 0.
  const double eps = 1;
  return follow_weight(earlier, later, eps, OrderingRules::problems_own) >
         follow_weight(earlier, later, eps, OrderingRules::cautious);
}

template <typename T>
void FtpPlanner::note_wider_meetings(SearchState<T>& state, OrderingRules rules) {
  if (rules != OrderingRules::problems_own || !from_pddl || state.wider_meetings) return;
  // At an epsilon of 0 (a tiny one as a double) no weight is above another.
  if (!(state.tn.epsilon > T(0))) return;
  if (!wider_meeting_events) {
    wider_meeting_events.emplace(*tables, [this](const Event* earlier, const Event* later) {
      return follows_closer_by_own_rules(earlier, later);
    });
  }
  const TodoLists::List opened = state.todo.back();
  for (std::size_t i = 0; i + 1 < state.todo.size(); ++i) {
    if (wider_meeting_events->any(state.todo[i], opened)) {
      state.wider_meetings = true;
      return;
    }
  }
}

template void FtpPlanner::add_temporal_constraints<double>(SearchState<double>*,
                                                           const EventInstance&, OrderingRules);
template void FtpPlanner::add_temporal_constraints<rational>(SearchState<rational>*,
                                                             const EventInstance&, OrderingRules);
template void FtpPlanner::add_temporal_constraints_in_action_opening<double>(SearchState<double>*,
                                                                             const EventInstance&,
                                                                             OrderingRules);
template void FtpPlanner::add_temporal_constraints_in_action_opening<rational>(
    SearchState<rational>*, const EventInstance&, OrderingRules);

}  // namespace dravo::tp::ftp
