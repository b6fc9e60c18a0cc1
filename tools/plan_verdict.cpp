/*
 * Gives the verdict on a plan: an ANML problem gets the library validator's default check; a PDDL
 * problem gets a check that lets agreeing same-instant effects pass, followed by the interference
 * check only when that first check calls the plan valid.
 */
#include "plan_verdict.hpp"

#include "plan_interference.hpp"

namespace dravo::tool {

ValidationResult plan_verdict(Environment& env, const Problem& problem,
                              const TTValidator& validator,
                              const std::shared_ptr<TimeTriggeredPlan>& plan,
                              const PlanNaming& naming, const PlanNumbers& numbers) {
  if (!problem->from_pddl) return validator.validate(plan, naming);
  ValidationResult verdict = validator.validate(plan, naming, SameTimeEffects::agreeing_atoms);
  if (!verdict.valid) return verdict;
  if (auto clash = interference_fault(env, problem, *plan, numbers)) return {false, *clash};
  return verdict;
}

}  // namespace dravo::tool
