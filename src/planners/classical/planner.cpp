#include "planners/classical/planner.hpp"

#include "plans/plan.hpp"

namespace dravo {

Planner::~Planner() = default;

std::shared_ptr<Plan> Planner::map_back(std::shared_ptr<Plan> plan) const {
  if (!plan) return plan;
  return chain.map_back(std::move(plan));
}

}  // namespace dravo
