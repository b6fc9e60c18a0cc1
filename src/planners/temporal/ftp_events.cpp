// Construction of the forward temporal planner's events.

#include "planners/temporal/ftp_events.hpp"

#include <algorithm>
#include <sstream>
#include <string>

#include "compilers/effect.hpp"
#include "compilers/time_points.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/print_expression.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"

namespace dravo::tp::ftp {

namespace {

std::string printed(Node* e) {
  std::ostringstream out;
  out << print_expression(e);
  return out.str();
}

// Statement bodies grouped by their interval, the groups in printed order of
// the interval.
class Groups {
 public:
  void add(Node* interval, Node* body) {
    auto [entry, fresh] = bodies.try_emplace(interval);
    if (fresh) order.emplace(printed(interval), interval);
    entry->second.push_back(body);
  }
  // (interval, temporal expression over the conjunction), in printed order.
  template <typename Visit>
  void each(model::ExpressionFactory& f, Visit visit) const {
    for (const auto& [text, interval] : order) {
      visit(interval, f.make_temporal_expression(interval, f.make_and(bodies.at(interval))));
    }
  }
  bool has(Node* interval) const { return bodies.count(interval) != 0; }

 private:
  std::unordered_map<Node*, std::vector<Node*>> bodies;
  std::multimap<std::string, Node*> order;
};

}  // namespace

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

const std::set<Node*>& EventTables::get_fluents(Event* event,
                                                model::ExpressionFreeVars& free_vars) {
  auto found = event_fluents.find(event);
  if (found != event_fluents.end()) return found->second;
  return event_fluents.emplace(event, event->fluent(env.expression_factory, free_vars))
      .first->second;
}

void EventTables::build_global_events(const model::ProblemInstanceImpl& problem,
                                      FluentIndex& fluent_index) {
  model::ExpressionFactory& f = env.expression_factory;
  start_plan_event = make_event(START_PLAN, nullptr, nullptr, nullptr, 0, false, nullptr);
  end_plan_event = make_event(END_PLAN, nullptr, nullptr, nullptr, 0, false, nullptr);

  model::ExpressionSimplifier simplify(env);
  std::map<std::string, Node*> initial;
  Groups effects, conditions;
  Node* at_start = f.make_point_interval(f.make_start_anchor());
  for (Node* statement : problem.expressions) {
    std::shared_ptr<Effect> effect = get_effect(f, statement, nullptr);
    bool timed = f.is_temporal_expression(statement);
    if (effect && (f.is_start_anchor(effect->time) || f.is_zero(simplify(effect->time)))) {
      Node* reference = f.make_fluent_reference(effect->fluent, effect->args);
      initial.emplace(printed(reference), reference);
    } else if (effect) {
      effects.add(statement->children[0], statement->children[1]);
    } else if (timed) {
      conditions.add(statement->children[0], statement->children[1]);
    } else {
      conditions.add(at_start, statement);  // an untimed condition holds at the start
    }
  }
  for (const auto& [text, reference] : initial) fluent_index.emplace(reference, fluent_index.size());

  TimeTable at_plan_start, at_plan_end;
  unsigned long counter = 0;
  auto file = [&](std::pair<bool, rational> time, Event* event, bool is_effect) {
    auto& lists = time.first ? at_plan_start[time.second] : at_plan_end[-time.second];
    (is_effect ? lists.second : lists.first).push_back(event);
  };
  effects.each(f, [&](Node* interval, Node* group) {
    file(timing(f, interval->children[0]),
         make_event(EFFECT, group, nullptr, nullptr, counter++, false, nullptr), true);
  });
  conditions.each(f, [&](Node* interval, Node* group) {
    if (f.is_point_interval(interval)) {
      file(timing(f, interval->children[0]),
           make_event(CONDITION, group, nullptr, nullptr, counter++, false, nullptr), false);
      return;
    }
    Event* opening = make_event(CONDITION, group, nullptr, nullptr, counter, true, nullptr);
    Event* closing = make_event(CONDITION, group, nullptr, nullptr, counter + 1, false, opening);
    counter += 2;
    file(timing(f, interval->children[0]), opening, false);
    file(timing(f, interval->children[1]), closing, false);
  });
  global_start_events = flatten(at_plan_start);
  global_end_events = flatten(at_plan_end);
}

void EventTables::build_action_events(const ActionPtr& action) {
  model::ExpressionFactory& f = env.expression_factory;
  model::CheckContainsWalker mentions_duration(env, DURATION_ANCHOR);
  Node* at_start = f.make_point_interval(f.make_start_anchor());

  // Untimed statements happen at the start.
  std::vector<Node*> constraints;
  Groups effects, conditions;
  for (Node* statement : action->expressions) {
    bool timed = f.is_temporal_expression(statement);
    Node* body = timed ? statement->children[1] : statement;
    Node* interval = timed ? statement->children[0] : at_start;
    if (mentions_duration(body)) {
      constraints.push_back(body);
    } else if (f.is_assign(body)) {
      effects.add(interval, body);
    } else {
      conditions.add(interval, body);
    }
  }
  const auto& simulated = action->simulated_effects();

  // The representative duration R places end-relative points on the key line.
  rational max_start(0), max_end(0);
  auto note = [&](const std::pair<bool, rational>& time) {
    rational& largest = time.first ? max_start : max_end;
    largest = std::max(largest, time.second);
  };
  effects.each(f, [&](Node* interval, Node*) { note(timing(f, interval->children[0])); });
  for (const auto& effect : simulated) note(timing(f, effect->timing->children[0]));
  conditions.each(f, [&](Node* interval, Node*) {
    note(timing(f, interval->children[0]));
    if (!f.is_point_interval(interval)) note(timing(f, interval->children[1]));
  });
  rational representative;
  if (max_start > rational(0) && max_end > rational(0)) {
    Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
    for (Node* constraint : constraints) update_duration_bound(f, constraint, lower, upper);
    duration_bounds[action] = {lower, upper};
    representative = upper.value != rational(-1) ? (lower.value + upper.value) / rational(2)
                                                 : lower.value + rational(1);
  } else {
    duration_constraints[action] = constraints;
    representative = max_start > rational(0) ? max_start + rational(1)
                     : max_end > rational(0) ? max_end + rational(1)
                                             : rational(1);
  }
  auto key = [&](const std::pair<bool, rational>& time) {
    return time.first ? time.second : representative - time.second;
  };
  auto at_the_start = [&](Node* interval) {
    auto time = timing(f, interval->children[0]);
    return time.first && time.second == rational(0);
  };

  // Everything that must hold when the action opens.
  std::vector<Node*> opening_conditions;
  conditions.each(f, [&](Node* interval, Node* group) {
    bool open_left = f.is_open_interval(interval) || f.is_left_open_interval(interval);
    if (!open_left && at_the_start(interval)) opening_conditions.push_back(group->children[1]);
  });
  Node* start_expression =
      opening_conditions.empty()
          ? nullptr
          : f.make_temporal_expression(at_start, f.make_and(opening_conditions));
  action_start_end[action] = {
      make_event(START_ACTION, start_expression, action, nullptr, 0, false, nullptr),
      make_event(END_ACTION, nullptr, action, nullptr, 0, false, nullptr)};

  TimeTable table;
  unsigned long counter = 1;
  // The simulated effect an effect group carries: the last one timed like it.
  std::unordered_map<Node*, std::shared_ptr<model::SimulatedEffectImpl>> carried;
  for (const auto& effect : simulated) {
    if (effects.has(effect->timing)) carried[effect->timing] = effect;
  }
  effects.each(f, [&](Node* interval, Node* group) {
    auto found = carried.find(interval);
    auto effect = found == carried.end() ? nullptr : found->second;
    table[key(timing(f, interval->children[0]))].second.push_back(
        make_event(EFFECT, group, action, effect, counter++, false, nullptr));
  });
  conditions.each(f, [&](Node* interval, Node* group) {
    if (f.is_point_interval(interval)) {
      if (at_the_start(interval)) return;  // part of the START_ACTION expression
      table[key(timing(f, interval->children[0]))].first.push_back(
          make_event(CONDITION, group, action, nullptr, counter++, false, nullptr));
      return;
    }
    auto opens = timing(f, interval->children[0]);
    if (f.is_open_interval(interval) || f.is_left_open_interval(interval)) {
      opens.second += opens.first ? epsilon : -epsilon;
    }
    Event* opening = make_event(CONDITION, group, action, nullptr, counter, true, nullptr);
    Event* closing = make_event(CONDITION, group, action, nullptr, counter + 1, false, opening);
    counter += 2;
    table[key(opens)].first.push_back(opening);
    table[key(timing(f, interval->children[1]))].first.push_back(closing);
  });
  for (const auto& effect : simulated) {
    auto found = carried.find(effect->timing);
    if (found != carried.end() && found->second == effect) continue;
    table[key(timing(f, effect->timing->children[0]))].second.push_back(
        make_event(SIMULATED_EFFECT, nullptr, action, effect, counter++, false, nullptr));
  }
  action_events[action] = flatten(table);
}

}  // namespace dravo::tp::ftp
