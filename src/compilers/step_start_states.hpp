#pragma once

// The values of the ground fluents when each step of a time-triggered plan
// starts, for mappings that need the state a step is taken in.
//
// The assignments of the plan's steps and of the problem's own statements
// (plan_events.hpp) are replayed in event order over the problem's initial
// values; conditions are not checked. As in plan validation, what is assigned
// at a time is visible from the next, later time on, so a step sees every
// assignment made strictly before its (rounded) start time.
//
// An assignment whose target arguments or value do not fold to a constant or
// object in the state reached fails with InternalError naming the fluent.

#include <functional>
#include <memory>

#include "compilers/plan_events.hpp"

namespace dravo {

class TimeTriggeredStep;

using StepStartVisitor =
    std::function<void(const TimeTriggeredStep& step, const FluentValues& state)>;

// Calls `visit` for every step of `plan`, in the order of get_steps(), with
// the state when it starts. `plan` is over the actions of `problem`.
void replay_step_starts(const std::shared_ptr<model::ProblemInstanceImpl>& problem,
                        const TimeTriggeredPlan& plan, unsigned long digits,
                        const StepStartVisitor& visit);

}  // namespace dravo
