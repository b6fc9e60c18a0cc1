// Bounded-horizon SMT planning.

#include <memory>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/environment.hpp"
#include "dravo/api/dravo.h"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"
#include "smt/smt_planner.hpp"

using dravo::api::guard;

extern "C" {

dravo_ttplan dravo_do_smt_planning(dravo_problem problem, long max_horizon) {
  return guard(dravo_ttplan{}, [&] {
    auto target = dravo::api::to_problem(problem);
    // The horizon is set in the configuration of the problem's environment, the same environment
    // the planner is then given.
    target->environment().configuration.set_value("smt-max-horizon", max_horizon);
    auto plan = std::dynamic_pointer_cast<dravo::TimeTriggeredPlan>(
        dravo::SmtPlanner(target->environment(), target).solve());
    // A result that is not a time-triggered plan, or no result at all, gives the same empty handle
    // that guard is given as its fallback.
    if (plan == nullptr) return dravo_ttplan{};
    return dravo::api::make_ttplan_handle(std::move(plan));
  });
}

}  // extern "C"
