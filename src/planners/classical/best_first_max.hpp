#pragma once

// The max heuristic as the best-first planner uses it: states that are
// neither goal states (0) nor dead ends (kDeadEnd) pay 100 more for every
// goal condition that does not hold and every landmark condition the path
// has not achieved, so that progress on goals and landmarks counts first.

#include <vector>

#include "planners/classical/max_heuristic.hpp"

namespace dravo::didoror {

class HMax : public dravo::HMax {
 public:
  // Holds `landmarks` by reference.
  HMax(Environment& env, const FluentIndex& fluent_index, const std::vector<Node*>& goals,
       const std::vector<Node*>& landmarks, const std::vector<ClassicalAction>& actions)
      : dravo::HMax(env, fluent_index, goals, actions), landmarks(landmarks) {}
  ~HMax() override;

  // `state` must be a didoror::SearchState.
  double operator()(const dravo::SearchState& state) override;

 private:
  const std::vector<Node*>& landmarks;
};

}  // namespace dravo::didoror
