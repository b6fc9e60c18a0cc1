#include "compilers/transformer_chain.hpp"

#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

bool TransformerChain::apply(const ChainStep& step) {
  if (!step.applies(*current)) return false;
  TransformerPtr transformer = step.make(current);
  current = transformer->get_problem();
  applied.push_back(std::move(transformer));
  return true;
}

std::shared_ptr<Plan> TransformerChain::map_back(std::shared_ptr<Plan> plan) const {
  for (auto transformer = applied.rbegin(); transformer != applied.rend(); ++transformer) {
    plan = (*transformer)->map_back(plan);
  }
  return plan;
}

std::shared_ptr<TimeTriggeredPlan> TransformerChain::map_forward(
    std::shared_ptr<TimeTriggeredPlan> plan) const {
  for (const auto& transformer : applied) plan = transformer->map_forward(plan);
  return plan;
}

}  // namespace dravo::model
