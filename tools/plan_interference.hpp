#pragma once

// PDDL 2.1's interference rule checked on a plan of a PDDL problem, as PDDL
// validators check it: of the starts and ends of the steps and the timed
// initial literals, two that interfere (compilers/happenings.hpp) must be at
// least plan-epsilon apart, pair by pair, whatever lies between them. A
// step's start and end are compared only when its duration is 0, where they
// are one happening. The library's validator lets such happenings share an
// instant.

#include <optional>
#include <string>

#include "planner_runs.hpp"
#include "plans/step_text.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::tool {

// The first interference, as "Steps 3: (calibrate s0 i0 gs2) and 4: (turn_to
// s0 p4 gs2) interfere on (pointing s0 gs2) at 5.010": the steps numbered as
// listed, the names as the files spell them, the time (the earlier one's) in
// `numbers`; "The start and end of step 1: (a) interfere on (p) at 0.000" for
// a step of duration 0. Nothing when there is none or the problem was not
// read from PDDL.
std::optional<std::string> interference_fault(Environment& env, const Problem& problem,
                                              const TimeTriggeredPlan& plan,
                                              const PlanNumbers& numbers);

}  // namespace dravo::tool
