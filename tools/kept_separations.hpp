#pragma once

// Whether a plan's printed text, read back, keeps what the plan keeps apart.
// Rounded times may bring an end closer than plan-epsilon to a start that
// needs it, or a short duration down to 0, where the plan had neither; the
// validator's own tolerances would let such a text pass.

#include <optional>
#include <string>

#include "core/numbers.hpp"
#include "plans/plan_naming.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::tool {

// What the text `printed` (the plan's text read back) does not keep of
// `plan`, nothing when it keeps all of it:
// - every step of positive duration keeps a positive duration;
// - happenings (starts and ends of steps) at one time stay at one time;
// - two happenings at distinct times stay in their order, or meet;
// - two happenings at least `epsilon` apart stay at least `epsilon` apart.
// The steps of `printed` are those of `plan`, each at its printed start.
// Steps are named as `naming` names them.
std::optional<std::string> separation_fault(const TimeTriggeredPlan& plan,
                                            const TimeTriggeredPlan& printed,
                                            const rational& epsilon, const PlanNaming& naming);

}  // namespace dravo::tool
