/*
 * Expands each forall statement, in action bodies and among the problem's own statements, into one
 * substituted copy of its body per combination of parameter values. do_computation copies every
 * declaration unchanged and runs expand_forall over each statement. It also records in both
 * directions which compiled action replaces which input action. The plan mappings read only those
 * two maps, so do_computation must have run before any plan is mapped.
 */
#include "compilers/forall_compiler.hpp"

#include "compilers/action_costs.hpp"
#include "compilers/finite_domains.hpp"
#include "compilers/problem_contents.hpp"
#include "compilers/problem_shape.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_substituter.hpp"
#include "expressions/print_expression.hpp"
#include "model/problem_instance.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

ForallCompiler::~ForallCompiler() = default;

void ForallCompiler::do_computation() {
  if (!is_flat(*input)) {
    throw InternalError("The forall compiler can be only applied to flattened models!");
  }
  ProblemContents output;
  for (const auto& [name, fluent] : input->fluents) output.fluents.push_back(fluent);
  for (const auto& [name, constant] : input->constants) output.constants.push_back(constant);
  for (const auto& [name, object] : input->instances_by_name) output.instances.push_back(object);
  for (const auto& [name, type] : input->user_types) output.user_types.push_back(type);

  // The action-cost metric is split off because its costs are keyed by input actions; every other
  // metric passes through unchanged, and the rebuilt one is appended after them.
  SplitMetrics metrics = split_action_cost(input->metrics);
  output.metrics = metrics.others;
  // Stays null when the input has no action-cost metric, and then every cost step below is
  // skipped.
  auto costs = metrics.action_cost ? std::make_shared<MinimizeActionCost>() : nullptr;

  ModelFactory& models = *input->environment().model_factory;
  for (const auto& [name, action] : input->actions) {
    std::vector<Node*> body;
    for (Node* statement : action->expressions) {
      // A statement that is not a forall comes back alone, so ordinary statements keep their place
      // and order in the body.
      for (Node* expanded : expand_forall(statement)) body.push_back(expanded);
    }
    auto compiled = models.make_action(action->name(), {}, action->is_process(),
                                       action->parameters(), body, action->simulated_effects());
    // map_back reads new_to_old and map_forward reads old_to_new, so both directions are filled
    // here.
    new_to_old[compiled] = action;
    old_to_new[action] = compiled;
    output.actions.push_back(compiled);
    // The cost is looked up under the input action and stored under the compiled one.
    if (costs) costs->add_cost(compiled, cost_of(*metrics.action_cost, action));
  }
  if (costs) output.metrics.push_back(costs);

  for (Node* statement : input->expressions) {
    for (Node* expanded : expand_forall(statement)) output.statements.push_back(expanded);
  }
  output.label_orderings.assign(input->labels_ordering.begin(), input->labels_ordering.end());
  result = output.make_problem(models);
}

std::vector<Node*> ForallCompiler::expand_forall(Node* statement) const {
  ExpressionFactory& f = input->environment().expression_factory;
  Node* forall = statement;
  Node* qualifier = nullptr;
  // Only a temporal expression whose second child is a forall counts as qualified; a forall under
  // any other wrapper comes back as the single unchanged statement.
  if (f.is_temporal_expression(statement) && f.is_forall(statement->children[1])) {
    qualifier = statement->children[0];
    forall = statement->children[1];
  } else if (!f.is_forall(statement)) {
    return {statement};
  }

  const auto& parameters = f.get_parameters_from_forall(forall);
  FiniteDomains domains(f, input->instances_by_name);
  std::vector<const FiniteDomain*> values;
  // Product of the domain sizes; one empty domain makes it 0, so the loop below never runs and the
  // forall yields no statements at all.
  std::uint64_t combinations = 1;
  for (const auto& parameter : parameters) {
    values.push_back(&domains.of(parameter->type()));
    combinations *= values.back()->size();
  }

  std::vector<Node*> expanded;
  for (std::uint64_t k = 0; k < combinations; ++k) {
    ExpressionSubstituter::NodeMap substitution;
    // k is read as a mixed-radix number whose lowest digit belongs to the first parameter: with
    // domains of sizes 2 and 3, k = 4 gives 4 % 2 = 0 for the first and (4 / 2) % 3 = 2 for the
    // second, so the first parameter varies fastest.
    std::uint64_t rest = k;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      substitution[f.make_parameter_reference(parameters[i])] =
          values[i]->value(rest % values[i]->size());
      rest /= values[i]->size();
    }
    // A fresh substituter for each combination, since each one binds the parameters to different
    // values.
    ExpressionSubstituter substitute(input->environment(), substitution, {});
    // Every child of the forall node is copied for this combination before the next combination
    // starts, so the copies come grouped by combination.
    for (std::uint64_t i = 0; i < forall->n; ++i) {
      Node* copy = substitute(forall->children[i]);
      if (!qualifier) {
        expanded.push_back(copy);
        continue;
      }
      // The qualifier already times the whole forall, so a copy carrying an interval of its own
      // would have two and is refused.
      if (f.is_temporal_expression(copy)) {
        throw InternalError("The forall expression has a double interval definition: ")
            << print_expression(qualifier) << " and " << print_expression(copy->children[0]);
      }
      expanded.push_back(f.make_temporal_expression(qualifier, copy));
    }
  }
  return expanded;
}

std::shared_ptr<Plan> ForallCompiler::map_back(const std::shared_ptr<Plan>& plan) const {
  // Any plan that is not a partial-order plan is handled as time-triggered.
  const bool time_triggered = !std::dynamic_pointer_cast<POTPlan>(plan);
  auto map_step = [&](const StepMapping& step) {
    auto found = new_to_old.find(step.action);
    // Every step must come from an action this compiler made.
    if (found == new_to_old.end()) {
      throw InternalError("Found an action that is unknown to the compiler!");
    }
    // Time-triggered steps come back durative, partial-order ones as they were.
    return StepMapping{time_triggered ? nullptr : step.instance, found->second, step.parameters,
                       step.post_condition,
                       time_triggered ? StepDuration::always : StepDuration::kept};
  };
  return rebuild_plan(plan, map_step, "the transformer");
}

ActionInstance ForallCompiler::map_back(const std::shared_ptr<InstanceImpl>&,
                                        const std::shared_ptr<ActionImpl>&,
                                        const std::vector<Node*>&) const {
  throw InternalError("Not implemented yet!");
}

std::vector<ConditionalActionInstance> ForallCompiler::map_forward(
    const std::shared_ptr<InstanceImpl>&, const std::shared_ptr<ActionImpl>&,
    const std::vector<Node*>&) const {
  throw InternalError("Not implemented yet!");
}

std::shared_ptr<TimeTriggeredPlan> ForallCompiler::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>& plan) const {
  // old_to_new supplies the compiled action for each input action of the plan; the message is the
  // one used for an action missing from it.
  return map_plan_forward(plan, old_to_new, "Found an action that is unknown to the compiler!",
                          "the transformer");
}

}  // namespace dravo::model
