#pragma once

// What a planner is to optimise. Plain structures told apart by `kind`: code
// that uses a metric tests the kind and converts to the concrete structure.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <unordered_map>

namespace dravo {
struct Node;
}

namespace dravo::model {

class ActionImpl;

enum MetricKind : std::int32_t {
  MINIMIZE_MAKESPAN = 0,
  MINIMIZE_ACTION_COST = 1,
  MINIMIZE_EXPRESSION_ON_FINAL_VALUE = 2,
  MAXIMIZE_EXPRESSION_ON_FINAL_VALUE = 3,
};

// Writes the enumerator name; any other value writes nothing.
std::ostream& operator<<(std::ostream& out, const MetricKind& kind);

struct PlanQualityMetric {
  MetricKind kind;

 protected:
  explicit PlanQualityMetric(MetricKind kind) : kind(kind) {}
};

struct MinimizeMakespan : PlanQualityMetric {
  MinimizeMakespan() : PlanQualityMetric(MINIMIZE_MAKESPAN) {}
};

struct MinimizeActionCost : PlanQualityMetric {
  MinimizeActionCost() : PlanQualityMetric(MINIMIZE_ACTION_COST) {}

  // The first cost recorded for an action stays.
  void add_cost(const std::shared_ptr<ActionImpl>& action, Node* cost) {
    costs.emplace(action, cost);
  }

  std::unordered_map<std::shared_ptr<ActionImpl>, Node*> costs;  // by action identity
};

struct MinimizeExpressionOnFinalValue : PlanQualityMetric {
  explicit MinimizeExpressionOnFinalValue(Node* expression = nullptr)
      : PlanQualityMetric(MINIMIZE_EXPRESSION_ON_FINAL_VALUE), expression(expression) {}
  Node* expression;
};

struct MaximizeExpressionOnFinalValue : PlanQualityMetric {
  explicit MaximizeExpressionOnFinalValue(Node* expression = nullptr)
      : PlanQualityMetric(MAXIMIZE_EXPRESSION_ON_FINAL_VALUE), expression(expression) {}
  Node* expression;
};

}  // namespace dravo::model
