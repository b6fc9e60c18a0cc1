/*
 * Finds the caller's problem as the first transformer's input, or as the planner's own problem
 * when no transformer was applied, and maps non-null plans back through the chain.
 */
#include "planners/classical/planner.hpp"

#include "compilers/basic_transformer.hpp"
#include "plans/plan.hpp"

namespace dravo {

Planner::~Planner() = default;

const model::ProblemInstanceImpl& Planner::caller_problem() const {
  return transformers().empty() ? *problem() : *transformers().front()->input_problem();
}

std::shared_ptr<Plan> Planner::map_back(std::shared_ptr<Plan> plan) const {
  if (!plan) return plan;
  return chain.map_back(std::move(plan));
}

}  // namespace dravo
