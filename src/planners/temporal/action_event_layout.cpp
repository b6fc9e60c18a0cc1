#include "planners/temporal/action_event_layout.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <sstream>

#include "compilers/time_points.hpp"
#include "core/environment.hpp"
#include "expressions/expression.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/simulated_effect.hpp"

namespace dravo::tp {

namespace {

// An interval's printed text, which orders the groups. Most intervals are
// bounded by bare anchors: their text is put together as the printer writes
// it ("[start]", "(all)", "[end, start]"), without a stream; others are
// printed.
std::string interval_text(Node* interval) {
  auto anchor = [](Node* bound) -> const char* {
    if (bound == nullptr) return nullptr;
    if (bound->payload->kind == START_ANCHOR) return "start";
    if (bound->payload->kind == END_ANCHOR) return "end";
    return nullptr;
  };
  const bool anchored = interval->payload->kind == INTERVAL &&
                        (interval->n == 1 || interval->n == 2) &&
                        anchor(interval->children[0]) != nullptr &&
                        (interval->n == 1 || anchor(interval->children[1]) != nullptr);
  if (!anchored) {
    std::ostringstream text;
    text << print_expression(interval);
    return text.str();
  }
  const auto* payload = static_cast<const model::IntervalPayload*>(interval->payload);
  std::string text = payload->left_closed ? "[" : "(";
  const char* first = anchor(interval->children[0]);
  if (interval->n == 1) {
    text += first;
  } else if (interval->children[0]->payload->kind == START_ANCHOR &&
             interval->children[1]->payload->kind == END_ANCHOR) {
    text += "all";
  } else {
    (text += first) += ", ";
    text += anchor(interval->children[1]);
  }
  text += payload->right_closed ? "]" : ")";
  return text;
}

}  // namespace

IntervalGroups::IntervalGroups() = default;
IntervalGroups::~IntervalGroups() = default;

void IntervalGroups::add(Node* interval, Node* body) {
  auto [entry, fresh] = bodies.try_emplace(interval);
  if (fresh) order.emplace(interval_text(interval), interval);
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

namespace {

using SimulatedEffects = std::vector<std::shared_ptr<model::SimulatedEffectImpl>>;
using Groups = std::vector<std::pair<Node*, Node*>>;

// Untimed statements happen at the start.
void group_statements(Environment& env, const model::ActionImpl& action, Node* at_start,
                      IntervalGroups& effect_groups, IntervalGroups& condition_groups,
                      ActionEventLayout& layout) {
  model::ExpressionFactory& f = env.expression_factory;
  for (Node* statement : action.expressions) {
    bool timed = f.is_temporal_expression(statement);
    Node* body = timed ? statement->children[1] : statement;
    Node* interval = timed ? statement->children[0] : at_start;
    if (env.node_kinds.contains(body, DURATION_ANCHOR)) {
      bool at_end = f.is_point_interval(interval) && f.is_end_anchor(interval->children[0]);
      layout.duration_statements.push_back({statement, body, at_end});
    } else if (f.is_assign(body)) {
      effect_groups.add(interval, body);
    } else {
      condition_groups.add(interval, body);
    }
  }
}

// A bound on the duration at the action's end reads its fluents there, which
// the search sees on the conditions at the end: there is one, if only over
// nothing else (true).
void give_end_bounds_a_happening(model::ExpressionFactory& f, const ActionEventLayout& layout,
                                 IntervalGroups& condition_groups) {
  Node* at_end = f.make_point_interval(f.make_end_anchor());
  if (condition_groups.has(at_end)) return;
  for (const DurationStatement& bound : layout.duration_statements) {
    if (bound.at_end) {
      condition_groups.add(at_end, f.make_boolean_constant(true));
      return;
    }
  }
}

// The representative duration R places end-relative points on the key line.
// With points past the start and before the end, the duration constraints
// become the layout's bounds and R lies between them.
rational representative_duration(model::ExpressionFactory& f, const Groups& effects,
                                 const Groups& conditions, const SimulatedEffects& simulated,
                                 ActionEventLayout& layout) {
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
  if (max_start > rational(0) && max_end > rational(0)) {
    Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
    for (const DurationStatement& bound : layout.duration_statements) {
      update_duration_bound(f, bound.constraint, lower, upper);
    }
    layout.duration_bounds = std::make_pair(lower, upper);
    return upper.value != rational(-1) ? (lower.value + upper.value) / rational(2)
                                       : lower.value + rational(1);
  }
  return max_start > rational(0) ? max_start + rational(1)
         : max_end > rational(0) ? max_end + rational(1)
                                 : rational(1);
}

bool at_the_start(model::ExpressionFactory& f, Node* interval) {
  auto time = timing(f, interval->children[0]);
  return time.first && time.second == rational(0);
}

bool open_left(model::ExpressionFactory& f, Node* interval) {
  return f.is_open_interval(interval) || f.is_left_open_interval(interval);
}

// [start] over everything that must hold when the action opens, or null.
Node* start_expression(model::ExpressionFactory& f, const Groups& conditions, Node* at_start) {
  std::vector<Node*> opening_conditions;
  for (const auto& [interval, group] : conditions) {
    if (!open_left(f, interval) && at_the_start(f, interval)) {
      opening_conditions.push_back(group->children[1]);
    }
  }
  if (opening_conditions.empty()) return nullptr;
  return f.make_temporal_expression(at_start, f.make_and(opening_conditions));
}

// Where a happening goes among those at its key: conditions, then effects,
// then the openings of intervals open on the left, which read nothing at
// their instant and so may follow the effects there.
enum class Slot { condition, effect, open_opening };

// Happenings by key on the line, in slot order at each key, numbered in the
// order they are planned.
class KeyedEvents {
 public:
  KeyedEvents(model::ExpressionFactory& f, rational representative)
      : f(f), representative(std::move(representative)) {}
  // The key of a time point, given as (from the start, offset).
  rational key(const std::pair<bool, rational>& time) const {
    return time.first ? time.second : representative - time.second;
  }
  rational key(Node* point) const { return key(timing(f, point)); }
  // Adds `event` at `at`; its index into the planned events.
  std::size_t plan(PlannedEvent event, const rational& at, Slot slot) {
    planned.push_back(std::move(event));
    table[at][static_cast<std::size_t>(slot)].push_back(planned.size() - 1);
    return planned.size() - 1;
  }
  // Flattened by key; a closing's opening index follows its opening.
  std::vector<PlannedEvent> flatten() const {
    std::vector<PlannedEvent> events;
    std::vector<std::size_t> position(planned.size());
    for (const auto& [at, lists] : table) {
      for (const auto& list : lists) {
        for (std::size_t i : list) {
          position[i] = events.size();
          events.push_back(planned[i]);
        }
      }
    }
    for (auto& event : events) {
      if (event.opening) event.opening = position[*event.opening];
    }
    return events;
  }
  unsigned long counter = 1;

 private:
  model::ExpressionFactory& f;
  rational representative;
  std::vector<PlannedEvent> planned;
  std::map<rational, std::array<std::vector<std::size_t>, 3>> table;
};

// The simulated effect an effect group carries: the last one timed like it.
std::unordered_map<Node*, std::shared_ptr<model::SimulatedEffectImpl>> carried_simulated_effects(
    const SimulatedEffects& simulated, const IntervalGroups& effect_groups) {
  std::unordered_map<Node*, std::shared_ptr<model::SimulatedEffectImpl>> carried;
  for (const auto& effect : simulated) {
    if (effect_groups.has(effect->timing)) carried[effect->timing] = effect;
  }
  return carried;
}

// A point condition not at the start is one happening, an interval two. The
// opening of an interval open on the left comes after the effects at its
// point, whatever plan-epsilon is: it must stay before its closing.
void plan_conditions(model::ExpressionFactory& f, const Groups& conditions, KeyedEvents& keyed) {
  for (const auto& [interval, group] : conditions) {
    if (f.is_point_interval(interval)) {
      if (at_the_start(f, interval)) continue;  // part of the start expression
      keyed.plan({CONDITION, group, nullptr, keyed.counter++}, keyed.key(interval->children[0]),
                 Slot::condition);
      continue;
    }
    bool open = open_left(f, interval);
    PlannedEvent opening{CONDITION, group, nullptr, keyed.counter, true};
    opening.held_from_start = !open && at_the_start(f, interval);
    std::size_t index = keyed.plan(std::move(opening), keyed.key(interval->children[0]),
                                   open ? Slot::open_opening : Slot::condition);
    PlannedEvent closing{CONDITION, group, nullptr, keyed.counter + 1, false};
    closing.opening = index;
    keyed.counter += 2;
    keyed.plan(std::move(closing), keyed.key(interval->children[1]), Slot::condition);
  }
}

}  // namespace

ActionEventLayout lay_out_action_events(Environment& env, const model::ActionImpl& action) {
  model::ExpressionFactory& f = env.expression_factory;
  Node* at_start = f.make_point_interval(f.make_start_anchor());
  ActionEventLayout layout;
  IntervalGroups effect_groups, condition_groups;
  group_statements(env, action, at_start, effect_groups, condition_groups, layout);
  give_end_bounds_a_happening(f, layout, condition_groups);
  auto effects = effect_groups.expressions(f);
  auto conditions = condition_groups.expressions(f);
  const auto& simulated = action.simulated_effects();
  KeyedEvents keyed(f, representative_duration(f, effects, conditions, simulated, layout));
  layout.start_expression = start_expression(f, conditions, at_start);

  auto carried = carried_simulated_effects(simulated, effect_groups);
  for (const auto& [interval, group] : effects) {
    auto found = carried.find(interval);
    auto effect = found == carried.end() ? nullptr : found->second;
    keyed.plan({EFFECT, group, effect, keyed.counter++}, keyed.key(interval->children[0]),
               Slot::effect);
  }
  plan_conditions(f, conditions, keyed);
  for (const auto& effect : simulated) {
    auto found = carried.find(effect->timing);
    if (found != carried.end() && found->second == effect) continue;
    keyed.plan({SIMULATED_EFFECT, nullptr, effect, keyed.counter++},
               keyed.key(effect->timing->children[0]), Slot::effect);
  }
  layout.events = keyed.flatten();
  return layout;
}

}  // namespace dravo::tp
