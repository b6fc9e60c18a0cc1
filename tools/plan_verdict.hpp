#pragma once

// The command's verdict on a plan. For an ANML problem it is the library
// validator's. For a problem read from PDDL it is PDDL 2.1's: two effects
// that both make one atom true, or both make it false, may share an instant
// (the library calls any two a "Double effect"), and happenings that
// interfere must be plan-epsilon apart (plan_interference.hpp).

#include <memory>

#include "planner_runs.hpp"
#include "plans/plan_naming.hpp"
#include "plans/step_text.hpp"
#include "plans/time_triggered_plan.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::tool {

// The verdict on `plan`, naming what it is about as `naming` does and its
// times in `numbers`.
ValidationResult plan_verdict(Environment& env, const Problem& problem,
                              const TTValidator& validator,
                              const std::shared_ptr<TimeTriggeredPlan>& plan,
                              const PlanNaming& naming, const PlanNumbers& numbers);

}  // namespace dravo::tool
