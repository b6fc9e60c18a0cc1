// The forward temporal planner's table of fixed slots and its events
// compiled to slot reads and writes (slot_programs.hpp).

#include "core/environment.hpp"
#include "model/simulated_effect.hpp"
#include "planners/temporal/ftp_planner.hpp"

namespace dravo::tp::ftp {

// Builds the table once and caches it in slot_table, so later calls return the cached table
// whatever state they are given. It gathers the assigned value (children[1]) of every EFFECT event
// and the fluents every simulated effect writes, across the global start events, the global end
// events and every action's events. written_slots turns these into the set of slots that can
// change, and each slot's value is copied from the state passed in.
std::shared_ptr<const FixedSlots> FtpPlanner::fixed_slots(const dravo::SearchState& initial) {
  if (slot_table) return slot_table;
  std::vector<Node*> effects, simulated;
  auto add = [&](const Event* event) {
    if (event->kind() == EFFECT) effects.push_back(event->expression()->children[1]);
    if (const auto& callback = event->simulated_effect()) {
      simulated.insert(simulated.end(), callback->fluents.begin(), callback->fluents.end());
    }
  };
  for (const Event* event : tables->global_start_events) add(event);
  for (const Event* event : tables->global_end_events) add(event);
  for (const auto& [action, events] : tables->action_events) {
    for (const Event* event : events) add(event);
  }
  // One entry per slot of the state, taken from the state's value in that slot.
  std::vector<Node*> values(initial.slot_count());
  for (std::size_t slot = 0; slot < values.size(); ++slot) values[slot] = initial.value(slot);
  slot_table = std::make_shared<const FixedSlots>(
      std::move(values),
      written_slots(environment().expression_factory, effects, simulated, fluent_index));
  return slot_table;
}

// Grows compiled_events so that the event's table_index fits, then compiles in place. The entry is
// marked known even when nothing is compiled. An event with no expression, or of a kind other than
// CONDITION, START_ACTION or EFFECT, keeps empty condition and effect parts.
FtpPlanner::CompiledEvent& FtpPlanner::compile(const Event& event, const FixedSlots& table) {
  const std::size_t i = event.table_index();
  if (i >= compiled_events.size()) compiled_events.resize(i + 1);
  CompiledEvent& made = compiled_events[i];
  made.known = true;
  Node* expression = event.expression();
  if (expression == nullptr) return made;
  if (event.kind() == CONDITION || event.kind() == START_ACTION) {
    made.condition = SlotCondition(environment().expression_factory, expression->children[1],
                                   fluent_index, table);
  } else if (event.kind() == EFFECT) {
    made.effect = SlotEffect(environment(), expression->children[1], fluent_index, table);
  }
  return made;
}

// A compiled condition answers when it can. A truth of kUnknown, or no compiled condition, falls
// back to checking the full expression against the state.
bool FtpPlanner::holds(const tp::SearchState& state, const Event& event) {
  const CompiledEvent* made = compiled(state, event);
  if (made != nullptr && made->condition.compiled()) {
    const int truth = made->condition.truth(state);
    if (truth != SlotCondition::kUnknown) return truth == 1;
  }
  return check(environment(), state, event.expression()->children[1], fluent_index);
}

// Uses the compiled effect when there is one, and otherwise applies the expression's assigned
// value through the generic path.
bool FtpPlanner::apply_assignments(tp::SearchState& state, const Event& event) {
  const CompiledEvent* made = compiled(state, event);
  if (made != nullptr && made->effect.compiled()) return made->effect.apply(state);
  return apply(environment(), state, event.expression()->children[1], fluent_index);
}

}  // namespace dravo::tp::ftp
