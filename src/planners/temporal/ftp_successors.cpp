// Initial state and successors of the forward temporal search.

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include <boost/container/small_vector.hpp>

#include "compilers/effect.hpp"
#include "compilers/start_assignment.hpp"
#include "compilers/time_points.hpp"
#include "compilers/unset_fluents.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/print_expression.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "plans/expression_evaluator.hpp"

namespace dravo::tp::ftp {

namespace {

// Converts to double for the floating network and returns the exact rational unchanged for the
// rational one used in the replay.
template <typename T>
T as(const rational& value) {
  if constexpr (std::is_same_v<T, double>) {
    return static_cast<double>(value);
  } else {
    return value;
  }
}

// A value a simulated effect may store in `fluent`.
bool fits(model::ExpressionFactory& f, const std::shared_ptr<model::FluentImpl>& fluent,
          Node* value) {
  // Boolean fluents take only boolean constants. Integer and rational fluents take either kind of
  // numeric constant. User-defined types take only an instance reference, and any other type takes
  // any constant.
  auto type = fluent->type();
  if (type->is_boolean()) return f.is_boolean_constant(value);
  if (type->is_integer() || type->is_rational()) {
    return f.is_integer_constant(value) || f.is_rational_constant(value);
  }
  if (type->is_user_defined()) return f.is_instance_reference(value);
  return f.is_constant(value);
}

}  // namespace

// A simulated effect takes its timing from the simulated effect's own timing node. Other events
// take it from their interval, children[0] of their expression. A durative condition that is not
// its opening reads the interval's end (child 1), and every other event reads its start (child 0).
// For example, a condition over [start, end] has an opening instance timed at start and a closing
// instance timed at end.
Node* FtpPlanner::time_expression(const Event& event) const {
  if (event.kind() == SIMULATED_EFFECT) return event.simulated_effect()->timing->children[0];
  Node* interval = event.expression()->children[0];
  model::ExpressionFactory& f = environment().expression_factory;
  bool closing = event.is_durative_condition(f) && !event.is_start_durative();
  return interval->children[closing ? 1 : 0];
}

// The double network takes the offset already converted in the placement. The rational one takes
// the exact offset from placement.at.
template <typename T>
void FtpPlanner::pin(SearchState<T>* state, const EventInstance& instance,
                     const Opening::Placement& placement, const EventInstance& start,
                     const EventInstance& end) {
  if constexpr (std::is_same_v<T, double>) {
    pin(state, instance, placement.at.first, placement.offset, start, end);
  } else {
    pin(state, instance, placement.at.first, placement.at.second, start, end);
  }
}

template <typename T>
void FtpPlanner::pin(SearchState<T>* state, const EventInstance& instance,
                     const std::pair<bool, rational>& at, const EventInstance& start,
                     const EventInstance& end) {
  pin(state, instance, at.first, as<T>(at.second), start, end);
}

// Two edges of opposite weight leave no slack, so the instance is held exactly d from the start,
// or from the end when the timing is not from the start.
template <typename T>
void FtpPlanner::pin(SearchState<T>* state, const EventInstance& instance, bool from_start,
                     const T& d, const EventInstance& start, const EventInstance& end) {
  if (from_start) {
    add_le(*state, start, instance, -d);
    add_le(*state, instance, start, d);
  } else {
    add_le(*state, instance, end, -d);
    add_le(*state, end, instance, d);
  }
}

// Every fluent reference that an event reads or writes, and every free variable of a duration
// constraint, goes to refuse_unset_references. The test it is given counts a reference as having a
// value only if fluent_index has an entry for it. The events checked are the global start and end
// events, each action's start event and each action's own events.
void FtpPlanner::refuse_fluents_without_initial_value() {
  model::ExpressionFactory& f = environment().expression_factory;
  model::ExpressionFreeVars free_vars(environment());
  auto has_value = [&](Node* reference) { return fluent_index.count(reference) != 0; };
  auto refuse_in = [&](Event* event) {
    refuse_unset_references(f, tables->get_fluents(event), has_value);
  };
  for (Event* event : tables->global_start_events) refuse_in(event);
  for (Event* event : tables->global_end_events) refuse_in(event);
  for (const auto& [action, start_end] : tables->action_start_end) refuse_in(start_end.first);
  for (const auto& [action, events] : tables->action_events) {
    for (Event* event : events) refuse_in(event);
  }
  for (const auto& [action, constraints] : tables->duration_constraints) {
    for (Node* constraint : constraints)
      refuse_unset_references(f, free_vars(constraint), has_value);
  }
}

template <typename T>
SearchState<T>* FtpPlanner::initial_state() {
  Environment& env = environment();
  model::ExpressionFactory& f = env.expression_factory;
  // The check runs once per planner; later initial states skip it.
  if (!initial_values_checked) {
    refuse_fluents_without_initial_value();
    initial_values_checked = true;
  }
  // Owned here until it is returned: a failed evaluation frees it.
  auto owned = std::make_unique<SearchState<T>>(
      fluent_index.size(), std::max<std::size_t>(heuristics.size(), 1), epsilon);
  SearchState<T>* state = owned.get();
  {
    ExpressionEvaluator evaluate(env, fluent_index, *state);
    for (Node* statement : problem()->expressions) {
      // Plain assignments at the start are stored as they stand, without evaluation.
      if (Node* assignment = plain_start_assignment(env, statement)) {
        state->set_value(fluent_index, assignment->children[0], assignment->children[1]);
        continue;
      }
      std::shared_ptr<Effect> effect = get_effect(f, statement, nullptr);
      if (!effect) continue;
      // Effects at the start anchor are always stored. Other timed effects are stored only when
      // sets_initial_value accepts their evaluated time as setting an initial value; the rest are
      // left to schedule_fixed_events as events.
      if (!f.is_start_anchor(effect->time) &&
          !sets_initial_value(f, evaluate(effect->time), effect->value, from_pddl)) {
        continue;
      }
      Node* value = evaluate(effect->value);
      state->set_value(fluent_index, f.make_fluent_reference(effect->fluent, effect->args), value);
    }
  }
  // The slot table is built from this first state and then cached (fixed_slots), so every later
  // state shares the same fixed slots.
  state->fix_slots(fixed_slots(*state));
  // A nullptr return lets `owned` free the half-built state.
  if (!schedule_fixed_events(state)) return nullptr;
  return owned.release();
}

template <typename T>
bool FtpPlanner::schedule_fixed_events(SearchState<T>* state) {
  Environment& env = environment();
  model::ExpressionFactory& f = env.expression_factory;
  // Both plan events use instance id 0. Every other instance takes next_id, which therefore never
  // hands out an id that clashes with them.
  EventInstance plan_start{tables->start_plan_event, 0}, plan_end{tables->end_plan_event, 0};
  // The plan ends after the problem's timed effects, as after every step:
  // the goals at its end hold once they are all applied. Anchored, the
  // latest effect says it for all.
  const T after_effect = T(-1) - state->tn.epsilon;
  std::optional<EventInstance> latest_effect;
  std::vector<EventInstance> pending, scheduled;
  for (Event* e : tables->global_start_events) {
    auto at = timing(f, time_expression(*e));
    bool at_zero = at.first && at.second == rational(0);
    bool durative = e->is_durative_condition(f);
    // A condition at time 0 that is not a closing is checked right away against the initial
    // values. A failure means no initial state. A durative one stays in force as an active
    // condition instead of becoming an instance.
    if (at_zero && e->kind() == CONDITION && (!durative || e->is_start_durative())) {
      if (!check(env, *state, e->expression()->children[1], fluent_index)) return false;
      if (durative) state->active_conditions.insert(e);
      continue;
    }
    EventInstance instance{e, state->next_id++};
    pending.push_back(instance);
    if (anchoring_fixed_events) {
      // With anchoring, no event is pinned. Only the last effect in the order of
      // global_start_events receives the edge before the plan end.
      if (e->kind() == EFFECT) latest_effect = instance;
      continue;
    }
    pin(state, instance, at, plan_start, plan_end);
    // Without anchoring, each effect gets its own edge before the plan end.
    if (e->kind() == EFFECT) add_le(*state, instance, plan_end, after_effect);
  }
  if (latest_effect) add_le(*state, *latest_effect, plan_end, after_effect);
  // Copied before the move below, so that note_fixed_effects sees the start events as well as the
  // end events.
  scheduled = pending;
  if (!pending.empty()) state->todo.push_back(std::move(pending));
  // A moved-from vector has valid but unspecified contents; clearing it makes it empty before it
  // is reused for the end events.
  pending.clear();
  for (Event* e : tables->global_end_events) {
    EventInstance instance{e, state->next_id++};
    pending.push_back(instance);
    if (!anchoring_fixed_events) {
      pin(state, instance, timing(f, time_expression(*e)), plan_start, plan_end);
    }
  }
  scheduled.insert(scheduled.end(), pending.begin(), pending.end());
  if (!pending.empty()) state->todo.push_back(std::move(pending));
  // Noted from the first state scheduled only; later calls leave fixed_effects as it is.
  if (!fixed_effects.known) note_fixed_effects(scheduled);
  return true;
}

void FtpPlanner::duration_bounds_in(const dravo::SearchState& state,
                                    const std::vector<Node*>& constraints, Bound<rational>& lower,
                                    Bound<rational>& upper) {
  // Each constraint is evaluated against the state's values and then narrows the bounds passed in.
  // Callers therefore seed them, usually lower {0, non-strict} and upper -1, where an upper value
  // of -1 stands for no upper bound (see has_upper).
  ExpressionEvaluator evaluate(environment(), fluent_index, state);
  for (Node* constraint : constraints) {
    update_duration_bound(environment().expression_factory, evaluate(constraint), lower, upper);
  }
}

void FtpPlanner::place_duration_constraints(const ActionPtr& action, Opening& opening) {
  model::ExpressionFactory& f = environment().expression_factory;
  model::ExpressionFreeVars free_vars(environment());
  opening.fixed_bounds = true;
  // A bound that is read at the end and reads fluents waits in end_constraints until an end reader
  // runs (bound_duration_at_end). Every other bound goes to start_constraints. fixed_bounds stays
  // true only if no start constraint reads a fluent. For example, a bound of ?duration <= 5 at the
  // end goes to the start list and keeps the bounds fixed, while a bound at the end that reads a
  // fluent goes to the end list.
  for (const DurationStatement& bound : tables->duration_statements.at(action)) {
    bool reads_fluents = false;
    for (Node* e : free_vars(bound.constraint)) reads_fluents |= f.is_fluent_reference(e);
    // A bound without fluents is the same wherever it is read: read where
    // the action opens, it refuses an opening as soon as it can.
    if (bound.at_end && reads_fluents) {
      opening.end_constraints.push_back(bound.constraint);
      continue;
    }
    opening.start_constraints.push_back(bound.constraint);
    opening.fixed_bounds &= !reads_fluents;
  }
}

const FtpPlanner::Opening& FtpPlanner::opening(const dravo::SearchState& state,
                                               const ActionPtr& action, OrderingRules rules) {
  // Openings are cached per action and per rule set. Only the first call for a pair reads `state`,
  // and then only for bounds that read no fluents, which every state gives alike.
  auto& known = openings_by(rules);
  auto found = known.find(action.get());
  if (found != known.end()) return found->second;
  return first_opening(state, action, rules);
}

const FtpPlanner::Opening& FtpPlanner::first_opening(const dravo::SearchState& state,
                                                     const ActionPtr& action, OrderingRules rules) {
  model::ExpressionFactory& f = environment().expression_factory;
  Opening opening;
  auto bounds = tables->duration_bounds.find(action);
  // Bounds precomputed in the tables count as fixed and skip the constraint evaluation.
  if (bounds != tables->duration_bounds.end()) {
    std::tie(opening.lower, opening.upper) = bounds->second;
    opening.fixed_bounds = true;
  } else {
    // Constraints without fluents bound every opening alike.
    place_duration_constraints(action, opening);
    if (opening.fixed_bounds) {
      duration_bounds_in(state, opening.start_constraints, opening.lower, opening.upper);
    }
  }
  unsigned long scheduled = 0;
  for (Event* e : tables->action_events.at(action)) {
    // Simulated effects are not asked about an interval.
    bool open =
        e->kind() != SIMULATED_EFFECT && (f.is_open_interval(e->expression()->children[0]) ||
                                          f.is_left_open_interval(e->expression()->children[0]));
    auto at = timing(f, time_expression(*e));
    // A closed condition that opens at offset 0 from the start is put in force when the action
    // opens, instead of being scheduled as an instance.
    bool active = !open && at.first && at.second == rational(0) && e->is_start_durative();
    double offset = static_cast<double>(at.second);
    opening.events.push_back(Opening::Placement{e, active, std::move(at), offset});
    if (active) continue;
    // add_action numbers the start n, the end n + 1, the scheduled events on.
    if (tables->reads_end_bounds(e)) opening.end_reader_after_start = 2 + scheduled;
    ++scheduled;
  }
  opening.start_meets_end_apart =
      from_pddl && own_start_meets_end_apart(action, opening.events, rules);
  // Fixed start bounds together with fluent end constraints, under the problem's own rules: the
  // fixed bounds are kept raw and are combined with the end constraints, then passed through
  // keep_start_from_end, only at the end reader.
  opening.positive_at_end = opening.fixed_bounds && !opening.end_constraints.empty() &&
                            rules == OrderingRules::problems_own;
  if (opening.fixed_bounds && !opening.positive_at_end)
    keep_start_from_end(opening, opening.lower, opening.upper, rules);
  // An upper value of -1 means the action has no upper bound.
  opening.has_upper = opening.upper.value != rational(-1);
  opening.admits_duration = admits_duration(opening.lower, opening.upper);
  // Double copies spare the double network a conversion on every opening.
  opening.lower_value = static_cast<double>(opening.lower.value);
  opening.upper_value = static_cast<double>(opening.upper.value);
  opening.near_start = events_near_start(action, opening);
  opening.close_after_start = events_close_after_start(opening, rules);
  opening.pinned = pinned_reach(opening);
  return openings_by(rules).emplace(action.get(), std::move(opening)).first->second;
}

std::vector<Event*> FtpPlanner::events_near_start(const ActionPtr& action,
                                                  const Opening& made) const {
  model::ExpressionFactory& f = environment().expression_factory;
  // A duration of 0 is ruled out only by fixed bounds above it.
  const bool may_last_zero =
      !made.fixed_bounds || (made.lower.value == rational(0) && !made.lower.strict);
  const std::pair<bool, rational> opens{true, rational(0)};
  std::vector<Event*> near{tables->action_start_end.at(action).first};
  for (const auto& placement : made.events) {
    Event* event = placement.event;
    // An opening or closing that reads nothing at its instant.
    const bool reads_nothing = event->is_start_durative() ? event->is_left_open_condition(f)
                                                          : event->start_time_point() != nullptr &&
                                                                event->is_right_open_condition(f);
    if (reads_nothing) continue;
    if (may_last_zero || placement.at == opens) near.push_back(event);
  }
  return near;
}

std::vector<Event*> FtpPlanner::events_close_after_start(const Opening& made,
                                                         OrderingRules rules) const {
  std::vector<Event*> close;
  // Empty unless the problem comes from PDDL.
  if (!from_pddl) return close;
  // The network reads a strict lower bound as epsilon above it.
  const rational shortest =
      made.lower.value + (made.strict_lower_at_opening() ? epsilon : rational(0));
  for (const auto& placement : made.events) {
    if (placement.active_at_start) continue;
    const auto& [from_start, offset] = placement.at;
    // An event from the start counts as close when its offset lies strictly between 0 and epsilon.
    // An event from the end counts as close when the bounds are not fixed, or when the shortest
    // duration plus its offset stays under epsilon. For example, with epsilon 0.01 and an event at
    // offset 0 from the end, lower 0 non-strict gives 0 < 0.01 (close), while lower 0 strict gives
    // 0.01 (not close).
    const bool close_by = from_start ? offset > rational(0) && offset < epsilon
                                     : !made.fixed_bounds || shortest + offset < epsilon;
    // Under the problem's own rules, events already kept together with the start (near_start) are
    // left out of this list.
    const bool kept_by_start = rules == OrderingRules::problems_own &&
                               std::find(made.near_start.begin(), made.near_start.end(),
                                         placement.event) != made.near_start.end();
    if (close_by && !kept_by_start) close.push_back(placement.event);
  }
  return close;
}

bool FtpPlanner::own_start_meets_end_apart(const ActionPtr& action,
                                           const std::vector<Opening::Placement>& events,
                                           OrderingRules rules) {
  model::ExpressionFactory& f = environment().expression_factory;
  // The start reads its conditions where it opens.
  const Event* start = tables->action_start_end.at(action).first;
  const std::pair<bool, rational> opens{true, rational(0)};
  // The first test is true when an effect not at the opening instant interferes with the start
  // event under these rules.
  for (const auto& placement : events) {
    bool effect = placement.event->kind() == EFFECT || placement.event->kind() == SIMULATED_EFFECT;
    if (effect && placement.at != opens && tables->interfere(start, placement.event, rules)) {
      return true;
    }
  }
  // The second test checks effect pairs: each effect against every later event in the list placed
  // at another time, except durative conditions.
  for (std::size_t i = 0; i < events.size(); ++i) {
    Event* effect = events[i].event;
    if (effect->kind() != EFFECT && effect->kind() != SIMULATED_EFFECT) continue;
    for (std::size_t j = i + 1; j < events.size(); ++j) {
      Event* other = events[j].event;
      if (events[j].at == events[i].at || other->is_durative_condition(f)) continue;
      if (tables->interfere(effect, other, rules)) return true;
    }
  }
  return false;
}

// PDDL 2.1 asks only a duration above 0, of a step whose start and end must
// not meet and of one bound by a strict lower bound of 0 (as the compiled
// positive-duration copy of a range from 0 is). The network reads such a bound
// as at least epsilon, which an upper bound below epsilon leaves no room for:
// there the step runs for that bound (not by the cautious rules, which keep
// such a step at least epsilon long).
void FtpPlanner::keep_start_from_end(const Opening& opening, Bound<rational>& lower,
                                     const Bound<rational>& upper, OrderingRules rules) const {
  // A lower bound above 0 already keeps the start from the end.
  if (lower.value > rational(0)) return;
  bool positive = opening.start_meets_end_apart || (from_pddl && lower.strict);
  if (!positive) return;
  // For example, with epsilon 0.01 and a non-strict upper bound of 0.005 under the own rules, the
  // lower bound becomes 0.005 non-strict, so the step lasts exactly 0.005. Otherwise the lower
  // bound becomes strict 0.
  bool below_epsilon = upper.value != rational(-1) && !upper.strict && upper.value > rational(0) &&
                       upper.value < epsilon && rules == OrderingRules::problems_own;
  lower = below_epsilon ? Bound<rational>{upper.value, false} : Bound<rational>{rational(0), true};
}

// The bounds as weights: -lower from the end to the start, upper back.
// Inline: every step the search opens comes through here.
template <typename T>
inline void FtpPlanner::add_duration_bounds(SearchState<T>& state, const EventInstance& start,
                                            const EventInstance& end, const T& low, bool low_strict,
                                            bool has_upper, const T& high, bool high_strict) {
  // A strict bound is tightened by epsilon: low 2 strict with epsilon 0.01 gives weight -2.01, and
  // high 5 strict gives 4.99.
  const T eps = state.tn.epsilon;
  add_le(state, start, end, low_strict ? -low - eps : -low);
  if (has_upper) add_le(state, end, start, high_strict ? high - eps : high);
}

template <typename T>
void FtpPlanner::bound_duration_at_end(SearchState<T>* state, const EventInstance& reader,
                                       OrderingRules rules) {
  // Called only for an event that reads end bounds, whose action therefore has an opening cached
  // under these rules.
  const ActionPtr action = reader.first->action();
  const Opening& opened = openings_by(rules).at(action.get());
  if (opened.end_constraints.empty()) return;
  // Without positive_at_end, only the end constraints bound the duration, starting from no bound
  // at all.
  Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
  if (opened.positive_at_end) {
    lower = opened.lower;
    upper = opened.upper;
  }
  // Evaluated in the values at the reader's instant, so an end bound may depend on fluents changed
  // while the action ran.
  duration_bounds_in(*state, opened.end_constraints, lower, upper);
  if (opened.positive_at_end) keep_start_from_end(opened, lower, upper, rules);
  // Decided exactly, as at the opening.
  if (!admits_duration(lower, upper)) {
    state->tn.consistent = false;
    return;
  }
  auto [start_event, end_event] = tables->action_start_end.at(action);
  // Recovers the ids given by add_action: for a reader with id 17 and end_reader_after_start 4,
  // the start is 13 and the end is 14.
  const unsigned long start = reader.second - opened.end_reader_after_start;
  add_duration_bounds(*state, EventInstance{start_event, start},
                      EventInstance{end_event, start + 1}, as<T>(lower.value), lower.strict,
                      upper.value != rational(-1), as<T>(upper.value), upper.strict);
}

template <typename T>
EventInstance FtpPlanner::add_action(SearchState<T>* state, const ActionPtr& action,
                                     OrderingRules rules) {
  // Reads the duration constraints in the state being extended.
  return add_action(state, action, *state, rules);
}

template <typename T>
EventInstance FtpPlanner::add_action(SearchState<T>* state, const ActionPtr& action,
                                     const dravo::SearchState& values, OrderingRules rules) {
  const Opening& action_opening = opening(values, action, rules);
  auto [start_event, end_event] = tables->action_start_end.at(action);
  // The start and end take the next two ids, and the action's scheduled events follow from next_id
  // + 2 in the order of its placements.
  EventInstance start{start_event, state->next_id}, end{end_event, state->next_id + 1};
  state->next_id += 2;
  auto& tn = state->tn;
  T eps = tn.epsilon;
  // The end is ordered before the plan's end by the same weight as the problem's timed effects.
  add_le(*state, end, EventInstance{tables->end_plan_event, 0}, T(-1) - eps);
  // Bounds that no duration meets (a negative duration, say) are decided
  // here, exactly: the network tolerates a violation smaller than its
  // tolerance, which in floating point the replay in rationals need not.
  auto close_without_duration = [&] {
    tn.consistent = false;
    // The start is still returned; callers see the failure through tn.consistent.
    return start;
  };

  auto add_bounds = [&](const T& low, bool low_strict, bool has_upper, const T& high,
                        bool high_strict) {
    add_duration_bounds(*state, start, end, low, low_strict, has_upper, high, high_strict);
  };
  // Bounds that read fluents are evaluated here, in `values`, which may be another state than the
  // one extended (see trial_opening).
  if (!action_opening.fixed_bounds) {
    Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
    duration_bounds_in(values, action_opening.start_constraints, lower, upper);
    keep_start_from_end(action_opening, lower, upper, rules);
    if (!admits_duration(lower, upper)) return close_without_duration();
    add_bounds(as<T>(lower.value), lower.strict, upper.value != rational(-1), as<T>(upper.value),
               upper.strict);
  } else if (!action_opening.admits_duration) {
    return close_without_duration();
  } else if constexpr (std::is_same_v<T, double>) {
    add_bounds(action_opening.lower_value, action_opening.strict_lower_at_opening(),
               action_opening.has_upper, action_opening.upper_value, action_opening.upper.strict);
  } else {
    add_bounds(action_opening.lower.value, action_opening.strict_lower_at_opening(),
               action_opening.has_upper, action_opening.upper.value, action_opening.upper.strict);
  }

  // Up to eight instances are held without a heap allocation.
  boost::container::small_vector<EventInstance, 8> own;
  for (const auto& placement : action_opening.events) {
    if (placement.active_at_start) {
      state->active_conditions.insert(placement.event);
      continue;
    }
    EventInstance instance{placement.event, state->next_id++};
    own.push_back(instance);
    pin(state, instance, placement, start, end);
  }
  state->todo.push_back(own.data(), own.size());
  return start;
}

template <typename T>
std::vector<Node*> FtpPlanner::simulated_values(SearchState<T>* state, const Event& event) {
  const auto& effect = *event.simulated_effect();
  // The callback sees the state's current values. Each fluent it writes must get a non-null value
  // that fits its type; otherwise an InternalError names the fluent.
  std::vector<Node*> values = effect.callback(state, fluent_index, {});
  model::ExpressionFactory& f = environment().expression_factory;
  for (std::size_t i = 0; i < effect.fluents.size(); ++i) {
    auto fluent = f.get_fluent_from_reference(effect.fluents[i]);
    if (i >= values.size() || !values[i] || !fits(f, fluent, values[i])) {
      throw InternalError("A simulated effect gave no constant value for the fluent ")
          << print_expression(effect.fluents[i]);
    }
  }
  return values;
}

template <typename T>
bool FtpPlanner::apply_simulated(SearchState<T>* state, const Event& event,
                                 const std::vector<Node*>& values) {
  Environment& env = environment();
  const auto& written = event.simulated_effect()->fluents;
  // Values are written one by one; the first one outside its fluent's bounds ends the loop with
  // false, after earlier values were already written.
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (!check_bounds(env, env.expression_factory.get_fluent_from_reference(written[i]),
                      values[i])) {
      return false;
    }
    state->override_value(fluent_index, written[i], values[i]);
  }
  return true;
}

template <typename T>
bool FtpPlanner::condition_holds(const SearchState<T>* state, Event* event) {
  model::ExpressionFactory& f = environment().expression_factory;
  // Non-durative conditions are always checked.
  if (!event->is_durative_condition(f)) return holds(*state, *event);
  // The closing of a condition in force: it must hold.
  Event* condition_start = event->start_time_point();
  // The closing of a condition in force must hold; other durative instances must hold unless they
  // are left-open, which reads nothing at its instant.
  if (condition_start && state->active_conditions.count(condition_start)) {
    return holds(*state, *event);
  }
  return event->is_left_open_condition(f) || holds(*state, *event);
}

template <typename T>
void FtpPlanner::record_condition(SearchState<T>* state, Event* event) {
  if (!event->is_durative_condition(environment().expression_factory)) return;
  // A closing whose opening is in force ends it. Any other durative instance, an opening, puts
  // itself in force until its closing arrives.
  auto condition_start = state->active_conditions.find(event->start_time_point());
  if (event->start_time_point() && condition_start != state->active_conditions.end()) {
    state->active_conditions.erase(condition_start);
  } else {
    state->active_conditions.insert(event);
  }
}

template <typename T>
bool FtpPlanner::active_conditions_hold(const SearchState<T>* state) {
  for (Event* active : state->active_conditions) {
    if (!holds(*state, *active)) return false;
  }
  return true;
}

template <typename T>
bool FtpPlanner::apply_effects(SearchState<T>* state, const Event& event) {
  if (event.kind() == EFFECT) {
    // The simulated values are computed before the assignments change the state, so the callback
    // reads the values from before the event.
    std::vector<Node*> values;
    if (event.simulated_effect()) values = simulated_values(state, event);
    if (!apply_assignments(*state, event)) return false;
    return !event.simulated_effect() || apply_simulated(state, event, values);
  }
  if (event.kind() == SIMULATED_EFFECT) {
    return apply_simulated(state, event, simulated_values(state, event));
  }
  // Kinds other than effects change no value.
  return true;
}

template <typename T>
bool FtpPlanner::check_and_apply(SearchState<T>* state, Event* event) {
  if (event->kind() == CONDITION) {
    if (!condition_holds(state, event)) return false;
    record_condition(state, event);
    return true;
  }
  // An effect needs every condition in force to hold both before and after it applies, so an
  // effect that breaks a durative condition in force has no successor.
  return active_conditions_hold(state) && apply_effects(state, *event) &&
         active_conditions_hold(state);
}

template <typename T>
bool FtpPlanner::is_applicable(const SearchState<T>* state, const ActionPtr& action) {
  return is_applicable(state, *tables->action_start_end.at(action).first);
}

template <typename T>
bool FtpPlanner::is_applicable(const SearchState<T>* state, const Event& start) {
  // A start without an expression is always applicable.
  return !start.expression() || holds(*state, start);
}

template <typename T>
FtpPlanner::OwnedState<T> FtpPlanner::get_new_state(SearchState<T>* parent,
                                                    const EventInstance& instance,
                                                    model::ExpressionFreeVars& free_vars,
                                                    bool compute_heuristics, OrderingRules rules) {
  // A condition reads the values only: one that fails spares the copy.
  if (instance.first->kind() == CONDITION && !condition_holds(parent, instance.first)) {
    return nullptr;
  }
  // The child is copied from the parent with its own lists and the event's instance taken out; see
  // after_event for the rest.
  auto child = std::make_unique<SearchState<T>>(*parent, instance.first,
                                                typename SearchState<T>::OwnedLists{});
  return after_event(std::move(child), instance, free_vars, compute_heuristics, rules);
}

// The owned parent becomes the child in place, with no copy: chained steps of one step of the
// search go this way.
template <typename T>
FtpPlanner::OwnedState<T> FtpPlanner::get_new_state(OwnedState<T> parent, EventInstance instance,
                                                    model::ExpressionFreeVars& free_vars,
                                                    bool compute_heuristics, OrderingRules rules) {
  if (instance.first->kind() == CONDITION && !condition_holds(parent.get(), instance.first)) {
    return nullptr;
  }
  parent->drop_instances_of(instance.first);
  return after_event(std::move(parent), instance, free_vars, compute_heuristics, rules);
}

template <typename T>
FtpPlanner::OwnedState<T> FtpPlanner::after_event(OwnedState<T> child,
                                                  const EventInstance& instance,
                                                  model::ExpressionFreeVars& free_vars,
                                                  bool compute_heuristics, OrderingRules rules) {
  const bool condition = instance.first->kind() == CONDITION;
  // The child still holds its parent's g.
  const double parent_g = child->g();
  // A condition was checked by get_new_state already, so it is only recorded here.
  if (condition) {
    record_condition(child.get(), instance.first);
  } else if (!check_and_apply(child.get(), instance.first)) {
    return nullptr;
  }
  add_temporal_constraints(child.get(), instance, rules);
  // Only a condition that reads end bounds adds the action's end-time duration bounds.
  if (condition && tables->reads_end_bounds(instance.first)) {
    bound_duration_at_end(child.get(), instance, rules);
  }
  if (!child->tn.consistent) return nullptr;
  child->add_to_path(instance);
  child->set_g(parent_g + 1);
  // Under simultaneity, an event due at the same time may be applied within the same step; the
  // successor is then that chained state.
  const std::optional<EventInstance> next = simultaneous_head(*child, instance);
  return scored_then(std::move(child), next, free_vars, compute_heuristics, rules);
}

template <typename T>
std::optional<EventInstance> FtpPlanner::simultaneous_head(const SearchState<T>& child,
                                                           const EventInstance& applied) {
  // Nothing is chained while replaying or without simultaneity.
  if (replaying || !simultaneity()) return std::nullopt;
  Node* when = time_expression(*applied.first);
  auto same_action = applied.first->action();
  // Looks for the first non-empty list whose head belongs to the same action, or to no action when
  // the applied event belongs to none. The head is chained only when its time expression is the
  // same node as the applied event's; a head at another time ends the search.
  for (const auto& list : child.todo) {
    if (list.empty()) continue;
    const EventInstance& head = list.front();
    if (head.first->action() != same_action) continue;
    if (time_expression(*head.first) != when) break;
    return head;
  }
  return std::nullopt;
}

template <typename T>
std::optional<EventInstance> FtpPlanner::opening_head(const SearchState<T>& child) {
  // Reads the list that add_action has just pushed at the back; a head at the start anchor is
  // applied within the opening step.
  if (replaying || !simultaneity() || child.todo.back().empty()) return std::nullopt;
  const EventInstance& first = child.todo.back().front();
  if (!environment().expression_factory.is_start_anchor(time_expression(*first.first))) {
    return std::nullopt;
  }
  return first;
}

template <typename T>
FtpPlanner::OwnedState<T> FtpPlanner::scored_then(OwnedState<T> child,
                                                  const std::optional<EventInstance>& next,
                                                  model::ExpressionFreeVars& free_vars,
                                                  bool compute_heuristics, OrderingRules rules) {
  // The heuristics are not computed when the chained event's state will be scored instead. A
  // failed scoring means no successor.
  const bool scored_later = next && scores_wait_for(*next->first);
  if (compute_heuristics && !scored_later && !set_heuristics(child.get())) return nullptr;
  if (!next) return child;
  return get_new_state(std::move(child), *next, free_vars, compute_heuristics, rules);
}

bool FtpPlanner::scores_wait_for(const Event& next) const {
  // Scoring waits only for an action's events, and only when scores_only_after_steps holds. It
  // waits for conditions always, and for effects only when they have no expression or sit at a
  // point interval.
  if (!next.action() || !scores_only_after_steps()) return false;
  if (next.kind() == CONDITION) return true;
  return next.kind() == EFFECT &&
         (!next.expression() ||
          environment().expression_factory.is_point_interval(next.expression()->children[0]));
}

// A list holds the events of one action, or the problem's own (no action).
template <typename T>
bool FtpPlanner::is_running(const SearchState<T>* state, const ActionPtr& action) {
  // An action counts as running while a list headed by one of its events remains, so one instance
  // of it runs at a time.
  for (const auto& list : state->todo) {
    if (!list.empty() && list.front().first->action() == action) return true;
  }
  return false;
}

template <typename T>
EventInstance FtpPlanner::trial_opening(SearchState<T>* trial, const ActionPtr& action,
                                        const SearchState<T>& parent, OrderingRules rules) {
  EventInstance start = add_action(trial, action, parent, rules);
  add_temporal_constraints_in_action_opening(trial, start, rules);
  // The temporal pruning refuses an opening as the network does.
  if (trial->tn.consistent && !simultaneity() && to_prune_for_temporal_reason(trial, rules)) {
    trial->tn.consistent = false;
  }
  return start;
}

FtpPlanner::RunningActions FtpPlanner::running_actions(const SearchState<double>& state) {
  RunningActions running;
  // One entry per non-empty list, in list order; lists of the problem's own events give a null
  // action.
  for (const auto& list : state.todo) {
    if (!list.empty()) running.push_back(list.front().first->action().get());
  }
  return running;
}

template <typename T>
FtpPlanner::OwnedState<T> FtpPlanner::get_new_state(SearchState<T>* parent, const ActionPtr& action,
                                                    model::ExpressionFreeVars& free_vars,
                                                    bool compute_heuristics, OrderingRules rules) {
  // An action that is already running is not opened again.
  if (is_running(parent, action)) return nullptr;
  const ActionToOpen opened{action, tables->action_start_end.at(action).first};
  return open_idle(parent, opened, free_vars, compute_heuristics, rules);
}

template <typename T>
FtpPlanner::OwnedState<T> FtpPlanner::open_idle(SearchState<T>* parent, const ActionToOpen& opened,
                                                model::ExpressionFreeVars& free_vars,
                                                bool compute_heuristics, OrderingRules rules,
                                                const RefusedOpenings* refused) {
  // Start conditions are checked first, on the parent, before any copy is made.
  if (!is_applicable(parent, *opened.start)) return nullptr;
  const ActionPtr& action = opened.action;
  // Most openings the network refuses: those it is sure to are not tried,
  // the others are tried on a copy on the stack without values, made a
  // state of its own once the network agrees.
  const std::size_t spare = opening(*parent, action, rules).events.size() + 2;
  // Openings whose start reads fluents that `refused` refuses are dropped without a trial.
  if (refused && refused->refuses(tables->get_fluents(opened.start))) return nullptr;
  SearchState<T> trial(*parent, spare, typename SearchState<T>::WithoutValues{});
  const EventInstance start = trial_opening(&trial, action, *parent, rules);
  if (!trial.tn.consistent) return nullptr;
  // The trial's network is combined with the parent's values to make the child.
  auto child = std::make_unique<SearchState<T>>(std::move(trial), *parent);
  child->add_to_path(start);
  child->set_g(parent->g() + 1);
  const std::optional<EventInstance> first = opening_head(*child);
  return scored_then(std::move(child), first, free_vars, compute_heuristics, rules);
}

FtpPlanner::OwnedState<double> FtpPlanner::get_new_state(SearchState<double>* parent,
                                                         const ActionSet& actions,
                                                         model::ExpressionFreeVars& free_vars,
                                                         bool compute_heuristics,
                                                         OrderingRules rules) {
  // Each step replaces the state before it, freed once its successor is made.
  OwnedState<double> current;
  // Heuristics are computed only on the state made by the last action; a failed opening of any
  // action leaves no successor.
  std::size_t k = 0;
  for (const auto& action : actions) {
    bool last = ++k == actions.size();
    current = get_new_state(current ? current.get() : parent, action, free_vars,
                            compute_heuristics && last, rules);
    if (!current) return nullptr;
  }
  // An empty set opens nothing: no successor.
  if (!current) return nullptr;
  std::vector<EventInstance> at_start = effects_at_start(*current);
  for (std::size_t i = 0; i < at_start.size(); ++i) {
    bool last = i + 1 == at_start.size();
    current = get_new_state(std::move(current), at_start[i], free_vars, compute_heuristics && last,
                            rules);
    if (!current) return nullptr;
  }
  return current;
}

std::vector<FtpPlanner::ActionToOpen> FtpPlanner::actions_to_open(
    const std::vector<ActionPtr>& actions) const {
  // The actions in the order given, each paired with its start event.
  std::vector<ActionToOpen> result;
  result.reserve(actions.size());
  for (const ActionPtr& action : actions) {
    result.push_back({action, tables->action_start_end.at(action).first});
  }
  return result;
}

std::vector<EventInstance> FtpPlanner::effects_at_start(const SearchState<double>& state) const {
  // End effects of running actions are not at an action's start.
  model::ExpressionFactory& f = environment().expression_factory;
  std::vector<EventInstance> at_start;
  for (const auto& list : state.todo) {
    if (list.empty() || list.front().first->kind() != EFFECT) continue;
    auto at = timing(f, time_expression(*list.front().first));
    if (at.first && at.second == rational(0)) at_start.push_back(list.front());
  }
  return at_start;
}

// Explicit instantiations for the double network and the exact rational one, so other files can
// call these templates defined here.
#define DRAVO_FTP_SUCCESSORS(T)                                                                \
  template SearchState<T>* FtpPlanner::initial_state<T>();                                     \
  template EventInstance FtpPlanner::add_action<T>(SearchState<T>*, const ActionPtr&,          \
                                                   OrderingRules);                             \
  template EventInstance FtpPlanner::add_action<T>(SearchState<T>*, const ActionPtr&,          \
                                                   const dravo::SearchState&, OrderingRules);  \
  template FtpPlanner::OwnedState<T> FtpPlanner::get_new_state<T>(                             \
      SearchState<T>*, const EventInstance&, model::ExpressionFreeVars&, bool, OrderingRules); \
  template FtpPlanner::OwnedState<T> FtpPlanner::get_new_state<T>(                             \
      OwnedState<T>, EventInstance, model::ExpressionFreeVars&, bool, OrderingRules);          \
  template FtpPlanner::OwnedState<T> FtpPlanner::get_new_state<T>(                             \
      SearchState<T>*, const ActionPtr&, model::ExpressionFreeVars&, bool, OrderingRules);     \
  template FtpPlanner::OwnedState<T> FtpPlanner::open_idle<T>(                                 \
      SearchState<T>*, const ActionToOpen&, model::ExpressionFreeVars&, bool, OrderingRules,   \
      const RefusedOpenings*);                                                                 \
  template bool FtpPlanner::check_and_apply<T>(SearchState<T>*, Event*);                       \
  template bool FtpPlanner::is_applicable<T>(const SearchState<T>*, const ActionPtr&);         \
  template bool FtpPlanner::is_applicable<T>(const SearchState<T>*, const Event&);
DRAVO_FTP_SUCCESSORS(double)
DRAVO_FTP_SUCCESSORS(rational)
#undef DRAVO_FTP_SUCCESSORS

}  // namespace dravo::tp::ftp
