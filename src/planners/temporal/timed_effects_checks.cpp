// What the problem's own timed effects decide before any search: two of them
// that clash at one instant, and a goal at the plan's end that the last of
// them breaks where no step can mend it.

#include <unordered_map>
#include <vector>

#include "compilers/timed_changes.hpp"
#include "core/environment.hpp"
#include "expressions/conjuncts.hpp"
#include "expressions/expression_factory.hpp"
#include "planners/temporal/ftp_events.hpp"

namespace dravo::tp::ftp {

bool EventTables::find_timed_effects_clash(TwoChanges changes) const {
  model::ExpressionFactory& f = env.expression_factory;
  TimedChanges timed;
  auto note = [&](const std::vector<Event*>& list) {
    for (Event* event : list) {
      if (event->kind() != EFFECT) continue;
      const FixedTime& at = *fixed_time(event);
      model::for_each_conjunct(f, event->expression()->children[1], [&](Node* conjunct) {
        if (f.is_assign(conjunct))
          timed.add({at.from_start, at.key}, conjunct->children[0], conjunct->children[1]);
        return true;
      });
    }
  };
  note(global_start_events);
  note(global_end_events);
  return timed.clash(f, changes);
}

void EventTables::find_goal_atoms() {
  model::ExpressionFactory& f = env.expression_factory;
  for (Event* event : global_end_events) {
    bool at_end = event->kind() == CONDITION && !event->is_durative_condition(f) &&
                  fixed_time(event)->key == rational(0);
    if (!at_end) continue;
    model::for_each_conjunct(f, event->expression()->children[1], [&](Node* goal) {
      bool wanted = !f.is_not(goal);
      Node* atom = wanted ? goal : goal->children[0];
      if (f.is_fluent_reference(atom)) goal_atoms.push_back(GoalAtom{atom, wanted});
      return true;
    });
  }
  if (goal_atoms.empty()) return;
  std::unordered_map<Node*, std::vector<GoalAtom*>> by_atom;
  for (GoalAtom& goal : goal_atoms) by_atom[goal.atom].push_back(&goal);
  // The start list runs in time order, and one instant holds no two
  // assignments that disagree: the last one met sets the value.
  for (std::size_t i = 0; i < global_start_events.size(); ++i) {
    Event* event = global_start_events[i];
    if (event->kind() != EFFECT) continue;
    model::for_each_conjunct(f, event->expression()->children[1], [&](Node* conjunct) {
      if (!f.is_assign(conjunct)) return true;
      auto found = by_atom.find(conjunct->children[0]);
      if (found == by_atom.end()) return true;
      Node* value = conjunct->children[1];
      for (GoalAtom* goal : found->second) {
        goal->last_set = i;
        goal->value_known = f.is_boolean_constant(value);
        if (goal->value_known) goal->last_value = f.get_boolean_constant(value);
      }
      return true;
    });
  }
  for (const auto& event : events) {
    const FixedTime* at = fixed_time(event.get());
    if (at != nullptr && at->from_start) continue;
    for (Node* written : accesses.writes(event->table_index())) {
      auto found = by_atom.find(written);
      if (found == by_atom.end()) continue;
      for (GoalAtom* goal : found->second) goal->steps_change = true;
    }
  }
  for (const GoalAtom& goal : goal_atoms) {
    bool set = goal.last_set != Event::npos;
    goal_broken_by_timed_effects |=
        set && goal.value_known && !goal.steps_change && goal.last_value != goal.wanted;
  }
}

}  // namespace dravo::tp::ftp
