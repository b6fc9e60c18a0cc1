// Construction of the forward temporal planner's events.

#include "planners/temporal/ftp_events.hpp"

#include <algorithm>
#include <functional>
#include <string>

#include "compilers/effect.hpp"
#include "compilers/time_points.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/expression_text.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "planners/temporal/action_event_layout.hpp"

namespace dravo::tp::ftp {

EventTables::EventTables(Environment& env, const model::ProblemInstanceImpl& problem,
                         const rational& epsilon, FluentIndex& fluent_index,
                         const ActionSet& actions)
    : epsilon(epsilon), env(env) {
  build_global_events(problem, fluent_index);
  for (const auto& [name, action] : problem.actions) build_action_events(action);
  build_openable_sets(actions);
}

EventTables::~EventTables() = default;

Event* EventTables::make_event(EventKind kind, Node* expression, const ActionPtr& action,
                               std::shared_ptr<model::SimulatedEffectImpl> simulated_effect,
                               unsigned long pos, bool start_durative, Event* start_time_point) {
  events.push_back(std::make_unique<Event>(kind, expression, action, std::move(simulated_effect),
                                           pos, start_durative, start_time_point));
  events.back()->set_table_index(events.size() - 1);
  return events.back().get();
}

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
  if (Node* expression = event.expression()) return timing(f, expression->children[0]->children[0]);
  if (auto effect = event.simulated_effect()) return timing(f, effect->timing->children[0]);
  return {true, rational(0)};
}

namespace {

// The targets of the assignments, increases and decreases in `body`.
EventTables::FluentSet assigned_in(model::ExpressionFactory& f, Node* body) {
  std::set<Node*> targets;
  std::vector<Node*> stack{body};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    bool writes = f.is_assign(node) || f.is_increase(node) || f.is_decrease(node);
    if (writes && f.is_fluent_reference(node->children[0])) {
      targets.insert(node->children[0]);
      continue;
    }
    for (std::uint64_t i = 0; i < node->n; ++i) stack.push_back(node->children[i]);
  }
  return EventTables::FluentSet(targets.begin(), targets.end());
}

}  // namespace

const EventTables::Touched& EventTables::touched(Event* event,
                                                 model::ExpressionFreeVars& free_vars) {
  auto compute = [&] {
    model::ExpressionFactory& f = env.expression_factory;
    std::set<Node*> fluents = event->fluent(f, free_vars);
    Touched made{FluentSet(fluents.begin(), fluents.end()), {}};
    if (event->kind() == EFFECT) made.writes = assigned_in(f, event->expression()->children[1]);
    if (auto simulated = event->simulated_effect()) {
      std::set<Node*> writes(made.writes.begin(), made.writes.end());
      writes.insert(simulated->fluents.begin(), simulated->fluents.end());
      made.writes.assign(writes.begin(), writes.end());
    }
    return made;
  };
  const std::size_t i = event->table_index();
  if (i < events.size() && events[i].get() == event) {
    if (touched_by_index.size() < events.size()) {
      touched_by_index.resize(events.size());
      touched_known.resize(events.size(), 0);
    }
    if (!touched_known[i]) {
      touched_by_index[i] = compute();
      touched_known[i] = 1;
    }
    return touched_by_index[i];
  }
  auto found = touched_of_others.find(event);
  if (found != touched_of_others.end()) return found->second;
  return touched_of_others.emplace(event, compute()).first->second;
}

const EventTables::FluentSet& EventTables::get_fluents(Event* event,
                                                       model::ExpressionFreeVars& free_vars) {
  return touched(event, free_vars).fluents;
}

const EventTables::FluentSet& EventTables::get_writes(Event* event,
                                                      model::ExpressionFreeVars& free_vars) {
  return touched(event, free_vars).writes;
}

bool EventTables::interfere(Event* a, Event* b, model::ExpressionFreeVars& free_vars) {
  return share_fluent(get_writes(a, free_vars), get_fluents(b, free_vars)) ||
         share_fluent(get_writes(b, free_vars), get_fluents(a, free_vars));
}

bool EventTables::share_fluent(const FluentSet& a, const FluentSet& b) {
  auto i = a.begin(), j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i == *j) return true;
    if (std::less<Node*>()(*i, *j)) {
      ++i;
    } else {
      ++j;
    }
  }
  return false;
}

void EventTables::build_global_events(const model::ProblemInstanceImpl& problem,
                                      FluentIndex& fluent_index) {
  model::ExpressionFactory& f = env.expression_factory;
  start_plan_event = make_event(START_PLAN, nullptr, nullptr, nullptr, 0, false, nullptr);
  end_plan_event = make_event(END_PLAN, nullptr, nullptr, nullptr, 0, false, nullptr);

  model::ExpressionSimplifier simplify(env);
  std::map<std::string, Node*> initial;
  IntervalGroups effects, conditions;
  Node* at_start = f.make_point_interval(f.make_start_anchor());
  for (Node* statement : problem.expressions) {
    std::shared_ptr<Effect> effect = get_effect(f, statement, nullptr);
    bool timed = f.is_temporal_expression(statement);
    if (effect && (f.is_start_anchor(effect->time) || f.is_zero(simplify(effect->time)))) {
      Node* reference = f.make_fluent_reference(effect->fluent, effect->args);
      initial.emplace(expression_text(reference), reference);
    } else if (effect) {
      effects.add(statement->children[0], statement->children[1]);
    } else if (timed) {
      conditions.add(statement->children[0], statement->children[1]);
    } else {
      conditions.add(at_start, statement);  // an untimed condition holds at the start
    }
  }
  for (const auto& [text, reference] : initial)
    fluent_index.emplace(reference, fluent_index.size());

  TimeTable at_plan_start, at_plan_end;
  unsigned long counter = 0;
  auto file = [&](std::pair<bool, rational> time, Event* event, bool is_effect) {
    auto& lists = time.first ? at_plan_start[time.second] : at_plan_end[-time.second];
    (is_effect ? lists.second : lists.first).push_back(event);
  };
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
    Event* closing = make_event(CONDITION, group, nullptr, nullptr, counter + 1, false, opening);
    counter += 2;
    file(timing(f, interval->children[0]), opening, false);
    file(timing(f, interval->children[1]), closing, false);
  }
  global_start_events = flatten(at_plan_start);
  global_end_events = flatten(at_plan_end);
}

void EventTables::build_action_events(const ActionPtr& action) {
  ActionEventLayout layout = lay_out_action_events(env, *action, epsilon);
  if (layout.duration_bounds) {
    duration_bounds[action] = *layout.duration_bounds;
  } else {
    duration_constraints[action] = layout.duration_constraints;
  }
  action_start_end[action] = {
      make_event(START_ACTION, layout.start_expression, action, nullptr, 0, false, nullptr),
      make_event(END_ACTION, nullptr, action, nullptr, 0, false, nullptr)};
  std::vector<Event*>& made = action_events[action];
  for (const PlannedEvent& e : layout.events) {
    Event* opening = e.opening ? made[*e.opening] : nullptr;
    made.push_back(make_event(e.kind, e.expression, action, e.simulated_effect, e.pos,
                              e.start_durative, opening));
  }
}

}  // namespace dravo::tp::ftp
