#pragma once

// The action-cost metric of a problem being rebuilt by a compiler: set aside
// from the other metrics, and each action's cost carried over to the action
// that replaces it.

#include <memory>
#include <vector>

#include "expressions/node.hpp"
#include "model/metrics.hpp"

namespace dravo::model {

class ActionImpl;

struct SplitMetrics {
  std::vector<std::shared_ptr<PlanQualityMetric>> others;  // in their order
  std::shared_ptr<MinimizeActionCost> action_cost;         // empty when there is none
};

// InternalError `multiple` for a second one; the empty-condition compiler
// words it in the singular.
SplitMetrics split_action_cost(const std::vector<std::shared_ptr<PlanQualityMetric>>& metrics,
                               const char* multiple = "Multiple MINIMIZE_ACTION_COST metrics");

// InternalError "The following action does not have a cost: " + the name.
Node* cost_of(const MinimizeActionCost& metric, const std::shared_ptr<ActionImpl>& action);

}  // namespace dravo::model
