// The forward temporal planner's entries.

#include "api/border.hpp"
#include "api/handles.hpp"
#include "api/heuristic_adaptor.hpp"
#include "dravo/api/dravo.h"
#include "model/problem_instance.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "plans/time_triggered_plan.hpp"

using dravo::api::guard;

namespace {

// No plan is no failure: the error handle without a message.
dravo_ttplan plan_with(dravo_problem problem, dravo::tp::TpPlanner::CustomHeuristic heuristic) {
  // to_problem throws InternalError for an error object or an empty holder, so a bad problem
  // handle fails inside the guard before any planner is built.
  const auto target = dravo::api::to_problem(problem);
  dravo::tp::ftp::FtpPlanner planner(target->environment(), target, std::move(heuristic));
  // The cast yields null both when solve returns nothing and when it returns a plan that is not
  // time-triggered; either way the caller gets the error handle.
  auto plan = std::dynamic_pointer_cast<dravo::TimeTriggeredPlan>(planner.solve());
  return plan ? dravo::api::make_ttplan_handle(std::move(plan)) : dravo_ttplan{};
}

}  // namespace

extern "C" {

dravo_ttplan dravo_do_ftp_planning(dravo_problem problem) {
  // An empty CustomHeuristic is passed, so the planner gets no custom heuristic.
  return guard(dravo_ttplan{}, [&] { return plan_with(problem, {}); });
}

dravo_ttplan dravo_do_ftp_planning_with_custom_heuristic(dravo_problem problem,
                                                         dravo_heuristic_callback heuristic,
                                                         void* user_data) {
  return guard(dravo_ttplan{}, [&] {
    // The adaptor is built inside the guarded lambda, so a null callback's InvalidParameterError
    // is raised under guard like any other failure.
    return plan_with(problem, dravo::api::HeuristicAdaptor(heuristic, user_data));
  });
}

}  // extern "C"
