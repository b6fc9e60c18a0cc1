// Validation of a time-triggered plan against a problem.

#include <memory>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"
#include "validation/tt_validator.hpp"

using dravo::api::guard;
using dravo::api::kFailure;

extern "C" {

// The validator compiles the problem first, so a bad plan handle is reported
// only after the problem was compiled.
int dravo_ttplan_validate(dravo_problem problem, dravo_ttplan plan) {
  return guard(kFailure, [&] {
    const auto target = dravo::api::to_problem(problem);
    const dravo::TTValidator validator(target->environment(), target);
    return validator.check_validity(dravo::api::to_ttplan(plan)) ? 1 : 0;
  });
}

}  // extern "C"
