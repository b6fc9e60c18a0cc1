// Construction of the forward temporal planner's events.

#include "planners/temporal/ftp_events.hpp"

#include <algorithm>
#include <string>

#include "compilers/effect.hpp"
#include "compilers/start_assignment.hpp"
#include "compilers/time_points.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "planners/temporal/action_event_layout.hpp"
#include "planners/temporal/printed_order.hpp"

namespace dravo::tp::ftp {

namespace {

// Appends to `into` what it does not list yet.
void note_accesses(const std::vector<FluentAccess>& accesses, std::vector<FluentAccess>& into) {
  // An access equal to one already listed is dropped, and the listed order stays that of first
  // appearance.
  for (const FluentAccess& access : accesses) {
    if (std::find(into.begin(), into.end(), access) == into.end()) into.push_back(access);
  }
}

// The conditions of an action at its end.
bool is_end_condition(model::ExpressionFactory& f, const Event& event) {
  // Problem conditions have no action, so only an action's conditions can pass.
  if (event.kind() != CONDITION || event.action() == nullptr) return false;
  Node* interval = event.expression()->children[0];
  // Only a point interval at the end anchor passes; intervals and points at the start answer
  // false.
  return f.is_point_interval(interval) && f.is_end_anchor(interval->children[0]);
}

}  // namespace

// The order of steps matters: accesses_of uses duration_statements and end_bound_readers, which
// the action events' construction fills, and the later finders use the accesses.
EventTables::EventTables(Environment& env, const model::ProblemInstanceImpl& problem,
                         const rational& epsilon, FluentIndex& fluent_index,
                         const ActionSet& actions, TwoChanges changes, bool from_pddl)
    : epsilon(epsilon), env(env), changes(changes), from_pddl(from_pddl) {
  build_global_events(problem, fluent_index);
  for (const auto& [name, action] : problem.actions) build_action_events(action);
  model::ExpressionFreeVars free_vars(env);
  std::vector<std::vector<FluentAccess>> listed;
  listed.reserve(events.size());
  // listed[i] belongs to events[i], the index make_event gave that event.
  for (const auto& event : events) listed.push_back(accesses_of(*event, free_vars));
  accesses = EventAccesses(std::move(listed));
  // This reads the accesses just set, so it must follow them.
  timed_effects_clash = find_timed_effects_clash(changes);
  find_goal_atoms();
  build_openable_sets(actions);
}

EventTables::~EventTables() = default;

Event* EventTables::make_event(EventKind kind, Node* expression, const ActionPtr& action,
                               std::shared_ptr<model::SimulatedEffectImpl> simulated_effect,
                               unsigned long pos, bool start_durative, Event* start_time_point) {
  events.push_back(std::make_unique<Event>(kind, expression, action, std::move(simulated_effect),
                                           pos, start_durative, start_time_point));
  // The table index is the event's position in `events`, and it keys fixed_times,
  // end_bound_readers and the access lists.
  events.back()->set_table_index(events.size() - 1);
  return events.back().get();
}

// Within each time key, conditions come before effects; the keys follow the table's iteration
// order.
std::vector<Event*> EventTables::flatten(const TimeTable& table) {
  std::vector<Event*> flat;
  for (const auto& [key, lists] : table) {
    flat.insert(flat.end(), lists.first.begin(), lists.first.end());
    flat.insert(flat.end(), lists.second.begin(), lists.second.end());
  }
  return flat;
}

std::pair<bool, rational> EventTables::merge_time(const Event& event) const {
  model::ExpressionFactory& f = env.expression_factory;
  // For an event with an expression, this is the time of the first point of its interval; events
  // with neither an expression nor a simulated effect get time 0 from the start.
  if (Node* expression = event.expression()) return timing(f, expression->children[0]->children[0]);
  if (auto effect = event.simulated_effect()) return timing(f, effect->timing->children[0]);
  return {true, rational(0)};
}

std::vector<FluentAccess> EventTables::accesses_of(const Event& event,
                                                   model::ExpressionFreeVars& free_vars) {
  model::ExpressionFactory& f = env.expression_factory;
  std::vector<FluentAccess> listed;
  if (Node* expression = event.expression())
    listed = statement_accesses(f, free_vars, expression).accesses;
  const bool start = event.kind() == START_ACTION;
  // Only an action's start and the events reads_end_bounds names read duration statements.
  if (start || reads_end_bounds(&event)) {
    auto found = duration_statements.find(event.action());
    if (found != duration_statements.end()) {
      // The bounds at the end are read by the conditions there, the others
      // by the start, where the action opens.
      for (const DurationStatement& bound : found->second) {
        // The start takes the bounds not at the end, and an end reader takes those at the end:
        // start true keeps at_end false.
        if (bound.at_end != start)
          note_accesses(statement_accesses(f, free_vars, bound.statement).accesses, listed);
      }
    }
  }
  if (const auto& simulated = event.simulated_effect()) {
    // Every fluent of a simulated effect is listed as an assignment, so it counts as a change.
    for (Node* reference : simulated->fluents) listed.push_back({reference, Access::assign});
  }
  return listed;
}

void EventTables::build_global_events(const model::ProblemInstanceImpl& problem,
                                      FluentIndex& fluent_index) {
  // With no events made yet, the plan's start and end take table indices 0 and 1.
  start_plan_event = make_event(START_PLAN, nullptr, nullptr, nullptr, 0, false, nullptr);
  end_plan_event = make_event(END_PLAN, nullptr, nullptr, nullptr, 0, false, nullptr);
  IntervalGroups effects, conditions;
  sort_problem_statements(problem, fluent_index, effects, conditions);
  TimeTable at_plan_start, at_plan_end;
  make_timed_events(effects, conditions, at_plan_start, at_plan_end);
  global_start_events = flatten(at_plan_start);
  global_end_events = flatten(at_plan_end);
  // This needs global_start_events and global_end_events, set just above.
  note_fixed_times(at_plan_start, at_plan_end);
}

// The assignments at the plan start number the fluents, in the order of
// their printed references; the problem's other statements join the group
// of their interval, its timed effects or its conditions.
void EventTables::sort_problem_statements(const model::ProblemInstanceImpl& problem,
                                          FluentIndex& fluent_index, IntervalGroups& effects,
                                          IntervalGroups& conditions) {
  model::ExpressionFactory& f = env.expression_factory;
  model::ExpressionSimplifier simplify(env);
  PrintedOrder initial;
  Node* at_start = f.make_point_interval(f.make_start_anchor());
  for (Node* statement : problem.expressions) {
    // A plain start assignment only gives an initial value: its fluent gets a number, but no event
    // is made for it.
    if (Node* assignment = plain_start_assignment(env, statement)) {
      initial.add(assignment->children[0]);
      continue;
    }
    std::shared_ptr<Effect> effect = get_effect(f, statement, nullptr);
    bool timed = f.is_temporal_expression(statement);
    // An effect at the start anchor, or one that sets_initial_value accepts after simplifying its
    // time, is also an initial value rather than an event.
    if (effect && (f.is_start_anchor(effect->time) ||
                   sets_initial_value(f, simplify(effect->time), effect->value, from_pddl))) {
      Node* reference = f.make_fluent_reference(effect->fluent, effect->args);
      initial.add(reference);
    } else if (effect) {
      // children[0] is the interval and children[1] the body, grouped by interval.
      effects.add(statement->children[0], statement->children[1]);
    } else if (timed) {
      conditions.add(statement->children[0], statement->children[1]);
    } else {
      conditions.add(at_start, statement);  // an untimed condition holds at the start
    }
  }
  // The fluent numbers continue from the index's current size, in sorted order.
  for (Node* reference : initial.sorted()) fluent_index.emplace(reference, fluent_index.size());
}

// One event per group of effects and per group of point conditions, two per
// group of conditions over an interval (its opening and its closing), each
// filed at its time from the plan start or before the plan end. The running
// numbers count the effects first.
void EventTables::make_timed_events(const IntervalGroups& effects, const IntervalGroups& conditions,
                                    TimeTable& at_plan_start, TimeTable& at_plan_end) {
  model::ExpressionFactory& f = env.expression_factory;
  unsigned long counter = 0;
  auto file = [&](std::pair<bool, rational> time, Event* event, bool is_effect) {
    // A time before the plan end is negated into its key: a time of (false, -3) is filed at
    // at_plan_end[3].
    auto& lists = time.first ? at_plan_start[time.second] : at_plan_end[-time.second];
    (is_effect ? lists.second : lists.first).push_back(event);
  };
  // Effects are numbered first: with two effect groups and one condition over an interval, the
  // effects take 0 and 1, the opening 2 and the closing 3.
  for (const auto& [interval, group] : effects.expressions(f)) {
    file(timing(f, interval->children[0]),
         make_event(EFFECT, group, nullptr, nullptr, counter++, false, nullptr), true);
  }
  for (const auto& [interval, group] : conditions.expressions(f)) {
    if (f.is_point_interval(interval)) {
      file(timing(f, interval->children[0]),
           make_event(CONDITION, group, nullptr, nullptr, counter++, false, nullptr), false);
      continue;
    }
    Event* opening = make_event(CONDITION, group, nullptr, nullptr, counter, true, nullptr);
    // The closing points back to its opening, and only the opening is marked start_durative.
    Event* closing = make_event(CONDITION, group, nullptr, nullptr, counter + 1, false, opening);
    counter += 2;
    file(timing(f, interval->children[0]), opening, false);
    // The opening is filed at the interval's first point and the closing at its second.
    file(timing(f, interval->children[1]), closing, false);
  }
}

// Where each of the problem's timed events is pinned, and where in each
// list effects are still to come.
void EventTables::note_fixed_times(const TimeTable& at_plan_start, const TimeTable& at_plan_end) {
  // This runs before any action's events are made, so only the plan's and the problem's events get
  // entries here.
  fixed_times.resize(events.size());
  // In the order of flatten.
  auto fix = [&](const TimeTable& table, bool from_start) {
    std::size_t position = 0;
    for (const auto& [key, lists] : table) {
      for (const auto* group : {&lists.first, &lists.second}) {
        for (Event* event : *group) {
          has_timed_effects[from_start] |= event->kind() == EFFECT;
          // position counts in the order flatten uses, so it equals the event's index in
          // global_start_events or global_end_events.
          fixed_times[event->table_index()] =
              FixedTime{from_start, key, position++, static_cast<double>(key)};
        }
      }
    }
  };
  fix(at_plan_start, true);
  fix(at_plan_end, false);
  for (bool from_start : {false, true}) {
    const std::vector<Event*>& list = from_start ? global_start_events : global_end_events;
    std::vector<bool>& from = effect_from[from_start];
    from.assign(list.size() + 1, false);
    // from[i] tells whether an effect lies at i or later, and the extra last entry is the empty
    // suffix. For kinds CONDITION, EFFECT, CONDITION the result is true, true, false, false.
    for (std::size_t i = list.size(); i-- > 0;) from[i] = from[i + 1] || list[i]->kind() == EFFECT;
  }
}

bool EventTables::holds_timed_effect(TodoLists::List list) const {
  // The list must not be empty, and its head must be one of the problem's timed events.
  const FixedTime& head = *fixed_time(list.front().first);
  const std::vector<bool>& from = effect_from[head.from_start];
  // A whole suffix is answered from the table in one step; any other list is scanned.
  if (is_whole_suffix(list)) return from[head.position];
  return std::any_of(list.begin(), list.end(),
                     [](const EventInstance& pending) { return pending.first->kind() == EFFECT; });
}

void EventTables::build_action_events(const ActionPtr& action) {
  ActionEventLayout layout = lay_out_action_events(env, *action);
  // Every action gets an entry, even an empty one, so the lookup in accesses_of finds it.
  duration_statements[action] = layout.duration_statements;
  // Bounds from the layout are kept as such; otherwise each statement's constraint is kept.
  if (layout.duration_bounds) {
    duration_bounds[action] = *layout.duration_bounds;
  } else {
    std::vector<Node*>& constraints = duration_constraints[action];
    for (const DurationStatement& bound : layout.duration_statements)
      constraints.push_back(bound.constraint);
  }
  action_start_end[action] = {
      make_event(START_ACTION, layout.start_expression, action, nullptr, 0, false, nullptr),
      make_event(END_ACTION, nullptr, action, nullptr, 0, false, nullptr)};
  std::vector<Event*>& made = action_events[action];
  for (const PlannedEvent& e : layout.events) {
    // e.opening indexes an event already in `made`, so an opening must be laid out before its
    // closing.
    Event* opening = e.opening ? made[*e.opening] : nullptr;
    made.push_back(make_event(e.kind, e.expression, action, e.simulated_effect, e.pos,
                              e.start_durative, opening));
  }
  // This reads action_events, which must already be filled for this action.
  mark_end_bound_reader(action, layout);
  layouts.emplace(action.get(), std::move(layout));
}

// The layout gives an action with a bound at its end conditions there.
void EventTables::mark_end_bound_reader(const ActionPtr& action, const ActionEventLayout& layout) {
  auto at_end = [](const DurationStatement& bound) { return bound.at_end; };
  const auto& bounds = layout.duration_statements;
  // Without a bound at the end, no condition reads any bound there.
  if (std::none_of(bounds.begin(), bounds.end(), at_end)) return;
  for (Event* event : action_events.at(action)) {
    if (!is_end_condition(env.expression_factory, *event)) continue;
    // The vector grows only as far as the highest end reader's index.
    if (end_bound_readers.size() <= event->table_index())
      end_bound_readers.resize(event->table_index() + 1);
    end_bound_readers[event->table_index()] = true;
  }
}

}  // namespace dravo::tp::ftp
