#pragma once

// PDDL 2.1's interference rule checked on a plan, as PDDL validators check
// it: of the starts and ends of the steps and the timed initial literals, two
// that interfere (compilers/happenings.hpp) must be at least plan-epsilon
// apart, pair by pair, whatever lies between them. A step's start and end are
// compared only when its duration is 0, where they are one happening. The
// library's own rule lets such happenings share an instant.

#include <memory>
#include <optional>
#include <string>

#include "plans/plan_naming.hpp"

namespace dravo {

class Environment;
class TimeTriggeredPlan;

namespace model {
class ProblemInstanceImpl;
}

// The first interference of `plan`, a plan of `problem`, at the environment's
// plan-epsilon, as "Steps 3: (calibrate s0 i0 gs2) and 4: (turn_to s0 p4 gs2)
// interfere on (pointing s0 gs2) at 5.010": the steps numbered as listed, the
// steps, the fluent and the time (the earlier one's) as `naming` writes them;
// "The start and end of step 1: (a) interfere on (p) at 0.000" for a step of
// duration 0. Nothing when there is none.
std::optional<std::string> interference_fault(Environment& env,
                                              const model::ProblemInstanceImpl& problem,
                                              const TimeTriggeredPlan& plan,
                                              const PlanNaming& naming);

}  // namespace dravo
