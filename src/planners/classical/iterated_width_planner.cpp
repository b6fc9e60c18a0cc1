#include "planners/classical/iterated_width_planner.hpp"

#include <algorithm>

#include "compilers/consumer_chains.hpp"
#include "core/log.hpp"
#include "model/problem_instance.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/step_duration_source.hpp"
#include "plans/plan.hpp"

namespace dravo::iw {

IWPlanner::IWPlanner(Environment& env, std::shared_ptr<model::ProblemInstanceImpl> problem)
    : Planner(env, problem) {
  compile(model::iterated_width_planner_chain(problem));
}

IWPlanner::~IWPlanner() = default;

std::shared_ptr<Plan> IWPlanner::solve() {
  // Before any width, naming the action as the caller's problem does.
  didoror::refuse_actions_without_duration(env_, *problem(), transformers());
  std::size_t widths = problem()->all_ground_fluents(false).size();
  for (std::size_t width = 1; width <= widths; ++width) {
    DRAVO_LOG(LogLevel::INFO) << "Start IW(" << width << ")";
    // Each width builds and releases its own planner, also when it fails.
    didoror::DIdororPlanner inner(env_, problem(), width, nullptr, &caller_problem());
    widths = std::min(widths, inner.state_variables().size());
    if (auto plan = inner.solve()) return map_back(std::move(plan));
  }
  return nullptr;
}

}  // namespace dravo::iw
