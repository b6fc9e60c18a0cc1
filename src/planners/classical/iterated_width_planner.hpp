#pragma once

// The iterated-width planner "IW": compiles the caller's problem once
// (iterated_width_planner_chain), then runs a fresh best-first planner with
// novelty width 1, 2, ... on the compiled problem and returns the first plan,
// mapped back through the inner planner's transformers and then its own.
//
// Widths go up to the number of ground fluents of the compiled problem, and
// no further than the inner planner's number of state variables: a wider
// width would repeat the same search (the inner planner clamps it). An
// action the inner planner could not time is refused before the first
// width, named in the caller's terms (step_duration_source.hpp).

#include <memory>
#include <string>

#include "planners/classical/planner.hpp"

namespace dravo::iw {

class IWPlanner : public Planner {
 public:
  IWPlanner(Environment& env, std::shared_ptr<model::ProblemInstanceImpl> problem);
  ~IWPlanner() override;

  std::string name() const override { return "IW"; }
  std::shared_ptr<Plan> solve() override;
};

}  // namespace dravo::iw
