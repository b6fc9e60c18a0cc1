#pragma once

// The planners this tool runs, one function each: each sets the planner up on
// the problem (grounding), then searches. A function returns the plan found,
// or null when the search ends without one.

#include <memory>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "model/problem_instance.hpp"
#include "plans/plan.hpp"
#include "run_stage.hpp"

namespace dravo::tool {

using Problem = std::shared_ptr<model::ProblemInstanceImpl>;
using PlannerRun = std::shared_ptr<Plan> (*)(Environment&, const Problem&, Stage&);

std::shared_ptr<Plan> plan_with_forward_search(Environment& env, const Problem& problem,
                                               Stage& stage);
std::shared_ptr<Plan> plan_with_best_first_search(Environment& env, const Problem& problem,
                                                  Stage& stage);
std::shared_ptr<Plan> plan_with_iterated_width(Environment& env, const Problem& problem,
                                               Stage& stage);
std::shared_ptr<Plan> plan_with_smt(Environment& env, const Problem& problem, Stage& stage);

struct PlannerEntry {
  const char* algorithm;  // the value of "-a"
  PlannerRun run;
};

// The algorithms of the "-a" option that this tool runs, the default first.
const std::vector<PlannerEntry>& runnable_planners();

// The run of `algorithm`; InvalidParameterError for an algorithm the option
// table knows but this tool does not run.
PlannerRun planner_for(const std::string& algorithm);

}  // namespace dravo::tool
