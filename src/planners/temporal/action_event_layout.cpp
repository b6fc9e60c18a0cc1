#include "planners/temporal/action_event_layout.hpp"

#include <algorithm>
#include <map>
#include <sstream>

#include "compilers/time_points.hpp"
#include "core/environment.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/simulated_effect.hpp"

namespace dravo::tp {

IntervalGroups::IntervalGroups() = default;
IntervalGroups::~IntervalGroups() = default;

void IntervalGroups::add(Node* interval, Node* body) {
  auto [entry, fresh] = bodies.try_emplace(interval);
  if (fresh) {
    std::ostringstream text;
    text << print_expression(interval);
    order.emplace(text.str(), interval);
  }
  entry->second.push_back(body);
}

std::vector<std::pair<Node*, Node*>> IntervalGroups::expressions(
    model::ExpressionFactory& f) const {
  std::vector<std::pair<Node*, Node*>> result;
  result.reserve(order.size());
  for (const auto& [text, interval] : order) {
    result.emplace_back(interval,
                        f.make_temporal_expression(interval, f.make_and(bodies.at(interval))));
  }
  return result;
}

ActionEventLayout lay_out_action_events(Environment& env, const model::ActionImpl& action,
                                        const rational& epsilon) {
  model::ExpressionFactory& f = env.expression_factory;
  model::CheckContainsWalker mentions_duration(env, DURATION_ANCHOR);
  Node* at_start = f.make_point_interval(f.make_start_anchor());
  ActionEventLayout layout;

  // Untimed statements happen at the start.
  IntervalGroups effect_groups, condition_groups;
  for (Node* statement : action.expressions) {
    bool timed = f.is_temporal_expression(statement);
    Node* body = timed ? statement->children[1] : statement;
    Node* interval = timed ? statement->children[0] : at_start;
    if (mentions_duration(body)) {
      layout.duration_constraints.push_back(body);
    } else if (f.is_assign(body)) {
      effect_groups.add(interval, body);
    } else {
      condition_groups.add(interval, body);
    }
  }
  auto effects = effect_groups.expressions(f);
  auto conditions = condition_groups.expressions(f);
  const auto& simulated = action.simulated_effects();

  // The representative duration R places end-relative points on the key line.
  rational max_start(0), max_end(0);
  auto note = [&](const std::pair<bool, rational>& time) {
    rational& largest = time.first ? max_start : max_end;
    largest = std::max(largest, time.second);
  };
  for (const auto& [interval, group] : effects) note(timing(f, interval->children[0]));
  for (const auto& effect : simulated) note(timing(f, effect->timing->children[0]));
  for (const auto& [interval, group] : conditions) {
    note(timing(f, interval->children[0]));
    if (!f.is_point_interval(interval)) note(timing(f, interval->children[1]));
  }
  rational representative;
  if (max_start > rational(0) && max_end > rational(0)) {
    Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
    for (Node* constraint : layout.duration_constraints) {
      update_duration_bound(f, constraint, lower, upper);
    }
    layout.duration_bounds = std::make_pair(lower, upper);
    layout.duration_constraints.clear();
    representative = upper.value != rational(-1) ? (lower.value + upper.value) / rational(2)
                                                 : lower.value + rational(1);
  } else {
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
  auto open_left = [&](Node* interval) {
    return f.is_open_interval(interval) || f.is_left_open_interval(interval);
  };

  // Everything that must hold when the action opens.
  std::vector<Node*> opening_conditions;
  for (const auto& [interval, group] : conditions) {
    if (!open_left(interval) && at_the_start(interval)) {
      opening_conditions.push_back(group->children[1]);
    }
  }
  if (!opening_conditions.empty()) {
    layout.start_expression = f.make_temporal_expression(at_start, f.make_and(opening_conditions));
  }

  // Happenings by key, conditions first; indexes into `planned`.
  std::vector<PlannedEvent> planned;
  std::map<rational, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> table;
  auto plan = [&](PlannedEvent event, const rational& at, bool is_effect) {
    planned.push_back(std::move(event));
    auto& lists = table[at];
    (is_effect ? lists.second : lists.first).push_back(planned.size() - 1);
    return planned.size() - 1;
  };
  unsigned long counter = 1;
  // The simulated effect an effect group carries: the last one timed like it.
  std::unordered_map<Node*, std::shared_ptr<model::SimulatedEffectImpl>> carried;
  for (const auto& effect : simulated) {
    if (effect_groups.has(effect->timing)) carried[effect->timing] = effect;
  }
  for (const auto& [interval, group] : effects) {
    auto found = carried.find(interval);
    auto effect = found == carried.end() ? nullptr : found->second;
    plan({EFFECT, group, effect, counter++}, key(timing(f, interval->children[0])), true);
  }
  for (const auto& [interval, group] : conditions) {
    if (f.is_point_interval(interval)) {
      if (at_the_start(interval)) continue;  // part of the start expression
      plan({CONDITION, group, nullptr, counter++}, key(timing(f, interval->children[0])), false);
      continue;
    }
    auto opens = timing(f, interval->children[0]);
    bool held = !open_left(interval) && at_the_start(interval);
    if (open_left(interval)) opens.second += opens.first ? epsilon : -epsilon;
    PlannedEvent opening{CONDITION, group, nullptr, counter, true};
    opening.held_from_start = held;
    std::size_t index = plan(std::move(opening), key(opens), false);
    PlannedEvent closing{CONDITION, group, nullptr, counter + 1, false};
    closing.opening = index;
    counter += 2;
    plan(std::move(closing), key(timing(f, interval->children[1])), false);
  }
  for (const auto& effect : simulated) {
    auto found = carried.find(effect->timing);
    if (found != carried.end() && found->second == effect) continue;
    plan({SIMULATED_EFFECT, nullptr, effect, counter++},
         key(timing(f, effect->timing->children[0])), true);
  }

  // Flattened by key; a closing's opening index follows its opening.
  std::vector<std::size_t> position(planned.size());
  for (const auto& [at, lists] : table) {
    for (const auto* list : {&lists.first, &lists.second}) {
      for (std::size_t i : *list) {
        position[i] = layout.events.size();
        layout.events.push_back(planned[i]);
      }
    }
  }
  for (auto& event : layout.events) {
    if (event.opening) event.opening = position[*event.opening];
  }
  return layout;
}

}  // namespace dravo::tp
