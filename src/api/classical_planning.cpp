// The best-first classical planner and the state reader of heuristic callbacks.

#include <memory>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "api/heuristic_adaptor.hpp"
#include "core/errors.hpp"
#include "dravo/api/dravo.h"
#include "model/problem_instance.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/iterated_width_planner.hpp"
#include "plans/pot_plan.hpp"

using dravo::api::guard;

namespace {

using dravo::didoror::DIdororPlanner;

// The plan handle, or the error object without a message when there is none.
dravo_potplan plan_handle(const std::shared_ptr<dravo::Plan>& plan) {
  // A null plan is returned as a success, so guard leaves the last error message as it was.
  if (!plan) return dravo_potplan{};
  return dravo::api::make_potplan_handle(std::dynamic_pointer_cast<dravo::POTPlan>(plan));
}

dravo_potplan plan_with(dravo_problem problem, DIdororPlanner::CustomHeuristic custom) {
  auto target = dravo::api::to_problem(problem);
  // A null custom heuristic is what dravo_do_didoror_planning passes; the planned problem's own
  // environment is used, not one passed by the caller.
  return plan_handle(DIdororPlanner(target->environment(), target, 0, std::move(custom)).solve());
}

}  // namespace

extern "C" {

dravo_potplan dravo_do_didoror_planning(dravo_problem problem) {
  return guard(dravo_potplan{}, [&] { return plan_with(problem, nullptr); });
}

dravo_potplan dravo_do_didoror_planning_with_custom_heuristic(dravo_problem problem,
                                                              dravo_heuristic_callback callback,
                                                              void* user_data) {
  return guard(dravo_potplan{}, [&] {
    // The adaptor carries the C callback and its user_data into the planner, which calls it back
    // while it searches.
    return plan_with(problem, dravo::api::HeuristicAdaptor(callback, user_data));
  });
}

dravo_potplan dravo_do_iw_planning(dravo_problem problem) {
  return guard(dravo_potplan{}, [&] {
    // to_problem throws on a bad handle, and guard turns that into the error object and a message.
    auto target = dravo::api::to_problem(problem);
    return plan_handle(dravo::iw::IWPlanner(target->environment(), target).solve());
  });
}

dravo_expr dravo_state_get_value(dravo_classical_state state, dravo_interpretation interpretation,
                                 dravo_expr fluent) {
  return guard(dravo_expr{}, [&] {
    // The state is converted first, so a call with several bad handles reports the state.
    const auto& s = dravo::api::to_classical_state(state);
    const auto& index = dravo::api::to_interpretation<dravo::FluentIndex>(interpretation);
    // The value is read for the converted fluent expression under the interpretation's fluent
    // index, and a new expression handle is made for it.
    return dravo::api::make_expr_handle(s.value(index, dravo::api::to_expr(fluent)));
  });
}

}  // extern "C"
