// The relaxation behind the will-be-applicable part of the state vector: a
// max heuristic over the temporally aware relaxation of the compiled problem,
// asked which action conditions can become true from a state.

#include <vector>

#include "compilers/effect.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/problem_instance.hpp"
#include "planners/classical/all_values_evaluator.hpp"
#include "planners/classical/classical_action.hpp"
#include "planners/temporal/heuristic.hpp"
#include "planners/temporal/temporally_aware_relaxer.hpp"
#include "simulation/rl_simulator.hpp"

namespace dravo::tp::ftp {

void RLSimulator::build_relaxed_hmax() {
  Environment& env = environment();
  model::ExpressionFactory& f = env.expression_factory;
  model::TemporallyAwareRelaxer relaxer(problem(), nullptr, caller_problem().from_pddl);
  const auto relaxed = relaxer.get_problem();

  // The relaxed problem's own conditions, then every action idle again.
  std::vector<Node*> goals;
  for (Node* statement : relaxed->expressions) {
    if (f.is_temporal_expression(statement) && may_be_condition(f, statement)) {
      goals.push_back(statement->children[1]);
    }
  }
  const auto& chains = relaxer.get_new_fluent();
  for (const auto& [action, stages] : chains) {
    for (const auto& [stage, fluent] : stages) {
      goals.push_back(stage == 1 ? fluent : f.make_not(fluent));
    }
  }

  std::vector<ClassicalAction> actions;
  actions.reserve(relaxed->actions.size());
  for (const auto& [name, action] : relaxed->actions) actions.emplace_back(relaxed, action);
  relaxed_hmax = std::make_shared<tp::HMax>(env, chains, fluent_index, goals, actions);
}

void RLSimulator::append_will_be_applicable(const SimState* state, std::vector<float>& vec) {
  const ValueSetMap reachable = relaxed_hmax->assignments(*state);
  AllValuesEvaluator evaluator(environment(), reachable);
  for (const auto& action : action_list) {
    const bool possible = relaxed_hmax->can_be_true(evaluator, action_conditions.at(action));
    vec.push_back(possible ? 1.0f : 0.0f);
  }
}

}  // namespace dravo::tp::ftp
