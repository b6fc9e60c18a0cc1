#pragma once

// Landmark counting as the best-first planner uses it: the reached landmarks
// of every evaluated state are kept under the state's identity(), and a state's
// evaluation starts from those of its parent (the search evaluates a parent
// before generating its children).

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "planners/classical/landmarks_heuristic.hpp"

namespace dravo::didoror {

class SearchState;

class HLandmarks : public dravo::HLandmarks {
 public:
  // Takes ownership of `initial` (not null), from which the landmarks are
  // extracted; it is freed before the constructor returns or throws.
  HLandmarks(Environment& env, const FluentIndex& fluent_index, const DnfCondition& goal_dnf,
             const std::vector<ClassicalAction>& actions, SearchState* initial);
  ~HLandmarks() override;

  bool is_initial_state(const dravo::SearchState& state) const override;
  Record parent_reached(const dravo::SearchState& state) const override;
  void set_reached(const dravo::SearchState& state, Record reached) override;

 private:
  HLandmarks(Environment& env, const FluentIndex& fluent_index, const DnfCondition& goal_dnf,
             const std::vector<ClassicalAction>& actions, std::unique_ptr<SearchState> initial);

  std::unordered_map<std::uintptr_t, Record> reached_records;
};

}  // namespace dravo::didoror
