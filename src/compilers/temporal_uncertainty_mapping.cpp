// The temporal uncertainty compiler's mapping of plans and action instances.

#include "compilers/dur_simplifier.hpp"
#include "compilers/temporal_uncertainty_compiler.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

ActionInstance TemporalUncertaintyCompiler::input_action(
    const std::shared_ptr<ActionImpl>& action) const {
  auto found = new_to_old.find(action);
  if (found == new_to_old.end()) {
    throw InternalError("Found an action that is unknown to the temporal uncertainty compiler!");
  }
  return ActionInstance(nullptr, found->second.first, {});
}

// Only members stating the value of a sigma fluent go; whatever else a
// planner attached (such as a trailing (k == k)) stays, in order.
Node* TemporalUncertaintyCompiler::without_shadows(Node* post_condition) const {
  if (!post_condition) return nullptr;
  ExpressionFactory& f = input->environment().expression_factory;
  std::vector<Node*> members;
  if (f.is_and(post_condition)) {
    members.assign(post_condition->children, post_condition->children + post_condition->n);
  } else {
    members.push_back(post_condition);
  }
  std::vector<Node*> kept;
  for (Node* member : members) {
    Node* first = member->n > 0 ? member->children[0] : nullptr;
    const bool on_sigma = first && f.is_fluent_reference(first) &&
                          sigma_fluents.count(f.get_fluent_from_reference(first)) != 0;
    if (!on_sigma) kept.push_back(member);
  }
  return f.make_and(kept);
}

std::shared_ptr<Plan> TemporalUncertaintyCompiler::map_back(
    const std::shared_ptr<Plan>& plan) const {
  auto map_step = [&](const StepMapping& step) {
    auto found = new_to_old.find(step.action);
    if (found == new_to_old.end()) {
      throw InternalError("Found an action that is unknown to the temporal uncertainty compiler!");
    }
    const auto& [action, uncertain] = found->second;
    return StepMapping{nullptr, action, step.parameters, without_shadows(step.post_condition),
                       uncertain ? StepDuration::none : StepDuration::always};
  };
  return rebuild_plan(plan, map_step, "the temporal uncertainty compiler");
}

ActionInstance TemporalUncertaintyCompiler::map_back(const std::shared_ptr<InstanceImpl>&,
                                                     const std::shared_ptr<ActionImpl>& action,
                                                     const std::vector<Node*>& parameters) const {
  return ActionInstance(nullptr, std::get<1>(input_action(action)), parameters);
}

std::vector<ConditionalActionInstance> TemporalUncertaintyCompiler::map_forward(
    const std::shared_ptr<InstanceImpl>&, const std::shared_ptr<ActionImpl>& action,
    const std::vector<Node*>& parameters) const {
  return map_instance_forward(old_to_new, action, parameters);
}

std::shared_ptr<TimeTriggeredPlan> TemporalUncertaintyCompiler::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>& plan) const {
  return map_plan_forward(plan, old_to_new, "Found an action that is unknown to the compiler!",
                          "the temporal uncertainty compiler");
}

std::optional<rational> TemporalUncertaintyCompiler::planned_duration(
    const TimeTriggeredStep& step) const {
  const auto found = new_to_old.find(step.action);
  if (found == new_to_old.end() || !found->second.second) return std::nullopt;
  Environment& env = input->environment();
  ExpressionFactory& f = env.expression_factory;
  DurSimplifier::Values values;
  const auto& parameters = step.action->parameters();
  for (std::size_t i = 0; i < parameters.size() && i < step.parameters.size(); ++i) {
    values[f.make_parameter_reference(parameters[i])] = step.parameters[i];
  }
  const DurSimplifier simplify(env, values);
  // The compiled action of an uncertain one states its duration as
  // (duration := upper bound), untimed.
  for (Node* statement : step.action->expressions) {
    if (!f.is_assign(statement) || !f.is_duration_anchor(statement->children[0])) continue;
    Node* bound = simplify(statement->children[1]);
    if (f.is_integer_constant(bound)) return rational(f.get_integer_constant(bound));
    if (f.is_rational_constant(bound)) return f.get_rational_constant(bound);
  }
  return std::nullopt;
}

std::shared_ptr<TimeTriggeredPlan> TemporalUncertaintyCompiler::map_forward_as_planned(
    const std::shared_ptr<TimeTriggeredPlan>& plan) const {
  const auto forward = map_forward(plan);
  auto planned = std::make_shared<TimeTriggeredPlan>(forward->environment());
  for (const auto& [start, steps] : forward->get_steps()) {
    for (const auto& step : steps) {
      const std::optional<rational> duration =
          step->has_duration ? std::nullopt : planned_duration(*step);
      if (!duration) {
        planned->add_step(step);
        continue;
      }
      planned->add_step(std::make_shared<TimeTriggeredStep>(
          step->start_time, step->action, step->parameters, *duration, nullptr, nullptr));
    }
  }
  return planned;
}

}  // namespace dravo::model
