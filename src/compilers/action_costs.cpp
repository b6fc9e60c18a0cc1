/*
 * Separates the action-cost metric from a problem's other metrics, and looks each action's cost up
 * in that metric, for compilers that rebuild a problem.
 */
#include "compilers/action_costs.hpp"

#include "core/errors.hpp"
#include "model/action.hpp"

namespace dravo::model {

SplitMetrics split_action_cost(const std::vector<std::shared_ptr<PlanQualityMetric>>& metrics,
                               const char* multiple) {
  SplitMetrics split;
  for (const auto& metric : metrics) {
    if (metric->kind != MINIMIZE_ACTION_COST) {
      split.others.push_back(metric);
    } else if (split.action_cost) {
      // A second action-cost metric is rejected rather than merged, with the caller's message.
      throw InternalError(multiple);
    } else {
      split.action_cost = std::static_pointer_cast<MinimizeActionCost>(metric);
    }
  }
  return split;
}

Node* cost_of(const MinimizeActionCost& metric, const std::shared_ptr<ActionImpl>& action) {
  // Costs are keyed by the action's shared pointer, so an action made by a compiler finds no cost
  // unless one was stored for it.
  auto found = metric.costs.find(action);
  if (found == metric.costs.end()) {
    throw InternalError("The following action does not have a cost: ") << action->name();
  }
  return found->second;
}

}  // namespace dravo::model
