// A simulator state as the learner's float vector.

#include <map>

#include "core/errors.hpp"
#include "simulation/rl_simulator.hpp"

namespace dravo::tp::ftp {

namespace {

// The action a todo list belongs to: that of its first event (null for the
// problem's own events).
Event* head(const TodoLists::List& list) {
  return list.empty() ? nullptr : list.front().first;
}

}  // namespace

std::vector<float> RLSimulator::get_state_as_float_vec(const SimState* state) {
  std::vector<float> vec;
  // Not get_state_size(): it counts ground fluents declaration by declaration.
  vec.reserve(2 * fluent_index.size() + 4 * action_list.size() + constant_values.size() + tn_size +
              4);

  if (use_fluents) {
    for (std::size_t i = 0; i < state->slot_count(); ++i) {
      const auto range = value_ranges.find(i);
      vec.push_back(normalise(to_float(state->value(i)),
                              range == value_ranges.end() ? std::pair(0.0f, 0.0f) : range->second));
    }
  }

  if (use_actions) {
    // Problem-level lists first, then each action's, a single 0 for none.
    auto lengths_of = [&](const ActionPtr& owner) {
      bool any = false;
      for (const auto& list : state->todo) {
        Event* first = head(list);
        if (first == nullptr || first->action() != owner) continue;
        vec.push_back(static_cast<float>(list.size()));
        any = true;
      }
      if (!any) vec.push_back(0.0f);
    };
    lengths_of(nullptr);
    for (const auto& action : action_list) lengths_of(action);
  }

  if (use_is_applicable) {
    for (const auto& action : action_list) {
      vec.push_back(FtpPlanner::is_applicable<double>(state, action) ? 1.0f : 0.0f);
    }
  }

  if (use_was_applied) {
    std::unordered_set<model::ActionImpl*> applied;
    for (const StatePath* node = state->path.get(); node != nullptr; node = node->parent().get()) {
      if (auto action = node->event_instance().first->action()) applied.insert(action.get());
    }
    for (const auto& action : action_list) {
      vec.push_back(applied.count(action.get()) != 0 ? 1.0f : 0.0f);
    }
  }

  if (use_will_be_applicable) append_will_be_applicable(state, vec);

  vec.insert(vec.end(), constant_values.begin(), constant_values.end());
  if (use_goals) vec.insert(vec.end(), goal_values.begin(), goal_values.end());

  if (use_tn) {
    const auto tn = tn_representation(state);
    vec.insert(vec.end(), tn.begin(), tn.end());
  }

  if (use_makespan) {
    if (!state->tn.consistent) throw TemporalNetworkIsUnsat("");
    // A network without time points spans nothing.
    double makespan = 0.0;
    bool first = true;
    for (const auto& [id, potential] : state->tn.potentials) {
      if (first || potential > makespan) makespan = potential;
      first = false;
    }
    vec.push_back(static_cast<float>(makespan));
  }

  if (use_heuristic) vec.push_back(static_cast<float>(heuristic_value(state)));
  return vec;
}

// Each applied start, effect or condition event of an action gets 1 plus the
// time since the last moment no action instance was open, unless it happens
// now or before that moment.
std::vector<float> RLSimulator::tn_representation(const SimState* state) {
  std::vector<float> slots(tn_size, 0.0f);
  const auto& network = state->tn;
  if (!network.consistent) throw TemporalNetworkIsUnsat("");

  std::map<double, std::vector<const EventInstance*>> groups;
  for (const auto& [id, potential] : network.potentials) {
    groups[potential].push_back(&tn_interpreter.get_label(id));
  }

  double now = -1.0;
  if (state->path) {
    now = 0.0;
    const auto id = tn_interpreter.find_id(state->path->event_instance());
    if (id) {
      const auto potential = network.potentials.find(*id);
      if (potential != network.potentials.end()) now = potential->second;
    }
  }

  std::unordered_map<Event*, double> recorded;
  long open = 0;
  double base = 0.0;
  for (const auto& [potential, labels] : groups) {
    if (potential == now) break;
    long starts = 0, ends = 0;
    for (const EventInstance* label : labels) {
      Event* event = label->first;
      if (!event->action()) continue;
      const EventKind kind = event->kind();
      if (kind == START_ACTION || kind == CONDITION || kind == EFFECT) recorded[event] = potential;
      if (kind == START_ACTION) ++starts;
      if (kind == END_ACTION) ++ends;
    }
    open -= ends;
    if (open == 0) base = potential;
    open += starts;
  }

  const double tolerance = -static_cast<double>(1e-7f);
  for (const auto& [event, potential] : recorded) {
    const std::size_t slot = tn_offsets.at(event->action()) + event->pos();
    if (slot >= slots.size()) continue;
    slots[slot] = potential - base < tolerance
                      ? 0.0f
                      : static_cast<float>(potential) - static_cast<float>(base) + 1.0f;
  }
  return slots;
}

}  // namespace dravo::tp::ftp
