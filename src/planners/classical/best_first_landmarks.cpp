/*
 * Connects the generic landmark heuristic to best-first search states. The constructors copy the
 * initial state's fluent values, free that state, and initialize the base from the copy. Reached
 * records are kept per state identity. A state's inherited record is looked up from its parent.
 */
#include "planners/classical/best_first_landmarks.hpp"

#include <memory>

#include "planners/classical/best_first_state.hpp"

namespace dravo::didoror {

// Takes ownership of the raw pointer by delegating to the unique_ptr constructor.
HLandmarks::HLandmarks(Environment& env, const FluentIndex& fluent_index,
                       const DnfCondition& goal_dnf, const std::vector<ClassicalAction>& actions,
                       SearchState* initial)
    : HLandmarks(env, fluent_index, goal_dnf, actions, std::unique_ptr<SearchState>(initial)) {}

HLandmarks::HLandmarks(Environment& env, const FluentIndex& fluent_index,
                       const DnfCondition& goal_dnf, const std::vector<ClassicalAction>& actions,
                       std::unique_ptr<SearchState> initial)
    : dravo::HLandmarks(env, fluent_index, goal_dnf, actions) {
  FluentValues values = fluents_value(*initial);
  // The state is freed before initialize runs, which then works only from the copied values.
  initial.reset();
  initialize(values);
}

HLandmarks::~HLandmarks() = default;

bool HLandmarks::is_initial_state(const dravo::SearchState& state) const {
  // A state with no parent is treated as the initial state.
  return static_cast<const SearchState&>(state).parent() == nullptr;
}

HLandmarks::Record HLandmarks::parent_reached(const dravo::SearchState& state) const {
  const SearchState* parent = static_cast<const SearchState&>(state).parent();
  // The root, or a parent with no stored record, yields kNoRecord.
  if (parent == nullptr) return kNoRecord;
  auto found = reached_records.find(parent->identity());
  return found == reached_records.end() ? kNoRecord : found->second;
}

void HLandmarks::set_reached(const dravo::SearchState& state, Record reached) {
  reached_records[static_cast<const SearchState&>(state).identity()] = reached;
}

}  // namespace dravo::didoror
