#pragma once

// Whether each step of a plan gives its action's parameters values of their
// types: an object of the parameter's user type (types match exactly, as
// everywhere in the library, save PDDL's either types), a Boolean for a
// Boolean, a number within the bounds of a numeric type. A step that does not
// names no action instance of the problem, so the plan is invalid; the
// simulation would otherwise read fluents that have no value.

#include <optional>
#include <string>

namespace dravo {

class Environment;
class PlanNaming;
class TimeTriggeredPlan;

namespace model {
class Grounder;
}  // namespace model

// The first argument, in plan order, that is no value of its parameter's
// type: "Argument r1 of the step 0: go(r1, r1) [2] is not of type place".
// Nothing when every argument fits. Steps, arguments and types as `naming`
// names them.
std::optional<std::string> mistyped_argument(Environment& env, const TimeTriggeredPlan& plan,
                                             const PlanNaming& naming);

// The first step, in plan order, of a plan over the grounder's input whose
// action instance the grounder left out as never applicable: "The step 0:
// jump(a, b, c) [1] can never be applied". Nothing when every step has its
// ground action.
std::optional<std::string> never_applicable_step(const model::Grounder& grounder,
                                                 const TimeTriggeredPlan& plan,
                                                 const PlanNaming& naming);

}  // namespace dravo
