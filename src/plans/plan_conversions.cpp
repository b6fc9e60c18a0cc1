// Conversions between the two plan kinds.
//
// Partial order to time-triggered: an exact temporal network gets an
// activation point A(s) and an end point E(s) per step s, with
// E(s) = A(s) + delay + duration, and A(s) >= E(p) + epsilon for every
// predecessor p. The earliest solution puts each step at A(s) + delay: a step
// without predecessors starts at its delay, any other one epsilon after the
// latest end of its predecessors, plus its delay.
//
// Time-triggered to partial order: every start time becomes a delay and no
// precedence is added, so scheduling the result gives back the same times.

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/plan_epsilon.hpp"
#include "plans/pot_plan.hpp"
#include "plans/temporal_network.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

namespace {

// The environment of the plan to convert; a missing plan cannot be converted.
Environment& environment_of(const std::shared_ptr<Plan>& plan, const char* no_conversion) {
  if (!plan) throw InternalError(no_conversion);
  return plan->environment();
}

constexpr const char* kNoTimeTriggeredConversion =
    "No known conversion to TimeTriggeredPlan from the specified plan";
constexpr const char* kNoPartialOrderConversion =
    "No known conversion to POTPlan from the specified plan";

using StepNetwork = TemporalNetwork<StepTimePoint, rational>;

// The start time of every step of the plan, in ascending id.
std::vector<std::pair<POTPlan::StepPtr, rational>> schedule(const POTPlan& plan) {
  const rational epsilon = plan_epsilon(plan.environment().configuration);
  // Exact, without the search's slack: at a large plan-epsilon a hundredth of
  // it would let a step start visibly too close after what it depends on.
  StepNetwork network(epsilon, rational(0));
  StepNetwork::Interpreter interpreter;
  const std::vector<POTPlan::StepPtr> steps = plan.steps_by_id();

  for (const auto& step : steps) {
    const rational length = step->delay + step->duration;
    const StepTimePoint activation{step, true};
    const StepTimePoint end{step, false};
    network.add_le(interpreter, activation, end, -length);
    network.add_le(interpreter, end, activation, length);
  }
  const rational minus_epsilon = -epsilon;
  for (const auto& step : steps) {
    for (const auto& before : plan.get_predecessors(step)) {
      network.add_le(interpreter, StepTimePoint{before, false}, StepTimePoint{step, true},
                     minus_epsilon);
    }
  }

  const StepNetwork::Solution solution = network.get_min_makespan_solution(interpreter);
  std::vector<std::pair<POTPlan::StepPtr, rational>> starts;
  starts.reserve(steps.size());
  for (const auto& step : steps) {
    starts.emplace_back(step, solution.at(StepTimePoint{step, true}) + step->delay);
  }
  return starts;
}

}  // namespace

TimeTriggeredPlan::TimeTriggeredPlan(const std::shared_ptr<Plan>& plan)
    : Plan(environment_of(plan, kNoTimeTriggeredConversion)) {
  if (const auto source = std::dynamic_pointer_cast<TimeTriggeredPlan>(plan)) {
    for (const auto& [time, at_time] : source->steps) {
      for (const auto& step : at_time) add_step(step);
    }
  } else if (const auto source = std::dynamic_pointer_cast<POTPlan>(plan)) {
    // Steps that share a start time keep ascending id order, so a plan that
    // went through a partial-order plan comes back in its own order.
    for (const auto& [step, start] : schedule(*source)) {
      add_step(std::make_shared<TimeTriggeredStep>(start, step->action, step->parameters,
                                                   step->duration, step->post_condition,
                                                   step->instance));
    }
  } else {
    throw InternalError(kNoTimeTriggeredConversion);
  }
}

POTPlan::POTPlan(const std::shared_ptr<Plan>& plan)
    : Plan(environment_of(plan, kNoPartialOrderConversion)) {
  if (const auto source = std::dynamic_pointer_cast<POTPlan>(plan)) {
    std::unordered_map<StepPtr, StepPtr> copies;
    const std::vector<StepPtr> ordered = source->steps_by_id();
    for (const StepPtr& step : ordered) {
      copies[step] = add_step(step->delay, step->action, step->parameters, step->duration,
                              step->post_condition, step->instance);
    }
    // A predecessor outside the source plan has no copy: add_precedence then
    // refuses the original step.
    const auto copy_of = [&copies](const StepPtr& step) {
      const auto copy = copies.find(step);
      return copy == copies.end() ? step : copy->second;
    };
    for (const StepPtr& step : ordered) {
      for (const StepPtr& before : source->get_predecessors(step)) {
        add_precedence(copy_of(before), copy_of(step));
      }
    }
  } else if (const auto source = std::dynamic_pointer_cast<TimeTriggeredPlan>(plan)) {
    for (const auto& [time, at_time] : source->steps) {
      for (const auto& step : at_time) {
        add_step(step->start_time, step->action, step->parameters, step->duration,
                 step->post_condition, step->instance);
      }
    }
  } else {
    throw InternalError(kNoPartialOrderConversion);
  }
}

}  // namespace dravo
