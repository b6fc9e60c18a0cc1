// Plans of the compiled problem as plans of the input problem. One execution
// of a split action is one step: the first segment's step becomes the step of
// the input action, with the input action's duration; the connectors' and
// later segments' steps merge into it (plan_rebuilding.hpp finds the
// execution they belong to). Hand-over fluents leave the post-conditions.

#include "compilers/intermediate_effects_compiler.hpp"
#include "compilers/plan_rebuilding.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

namespace {

// The values of the action's duration assignments, bare or timed, in the
// order of its statements.
std::vector<Node*> duration_values(ExpressionFactory& factory, const ActionImpl& action) {
  std::vector<Node*> values;
  for (Node* statement : action.expressions) {
    Node* body = factory.is_temporal_expression(statement) ? statement->children[1] : statement;
    if (factory.is_assign(body) && factory.is_duration_anchor(body->children[0])) {
      values.push_back(body->children[1]);
    }
  }
  return values;
}

std::optional<rational> number(ExpressionFactory& factory, Node* value) {
  if (factory.is_integer_constant(value)) return rational(factory.get_integer_constant(value));
  if (factory.is_rational_constant(value)) return factory.get_rational_constant(value);
  return std::nullopt;
}

// Partial-order steps: the last duration assignment, simplified; none gives a
// step without duration.
std::optional<rational> step_duration(Environment& env, const ActionImpl& action) {
  auto values = duration_values(env.expression_factory, action);
  if (values.empty()) return std::nullopt;
  Node* value = ExpressionSimplifier(env)(values.back());
  auto constant = number(env.expression_factory, value);
  if (!constant) {
    throw InternalError("Found a duration assignment forbidden: ") << print_expression(value);
  }
  return constant;
}

// Time-triggered steps: the last constant duration assignment, else 0.
std::optional<rational> timed_step_duration(ExpressionFactory& factory, const ActionImpl& action) {
  rational duration(0);
  for (Node* value : duration_values(factory, action)) {
    if (auto constant = number(factory, value)) duration = *constant;
  }
  return duration;
}

}  // namespace

// Operands whose fluent is a hand-over fluent are left out; a post-condition
// that is no conjunction counts as its only operand.
Node* IntermediateEffectsCompiler::filtered_post_condition(Node* post_condition) const {
  if (post_condition == nullptr) return nullptr;
  ExpressionFactory& factory = input->environment().expression_factory;
  std::vector<Node*> operands = post_condition_operands(post_condition);
  std::vector<Node*> kept;
  for (Node* operand : operands) {
    Node* reference =
        operand->n > 0 && !factory.is_fluent_reference(operand) ? operand->children[0] : operand;
    if (operand->n > 0 || factory.is_fluent_reference(operand)) {
      if (chain_fluents.count(factory.get_fluent_from_reference(reference)) != 0) continue;
    }
    kept.push_back(operand);
  }
  return factory.make_and(kept);
}

std::shared_ptr<Plan> IntermediateEffectsCompiler::map_back(
    const std::shared_ptr<Plan>& plan) const {
  Environment& env = input->environment();
  const bool partial_order = std::dynamic_pointer_cast<POTPlan>(plan) != nullptr;
  auto map_step = [&](const StepMapping& step) -> std::optional<StepMapping> {
    StepMapping mapped = step;
    auto found = new_to_old.find(step.action);
    if (found == new_to_old.end()) {
      if (partial_order) {
        throw InternalError(
            "Found an action that is unknown to the intermediate effects compiler!");
      }
      return std::nullopt;
    }
    const ActionImpl& original = *found->second;
    mapped.instance = nullptr;
    mapped.action = found->second;
    if (execution_heads.count(step.action) == 0) {
      mapped.fate = StepFate::merged;
      return mapped;
    }
    mapped.post_condition = filtered_post_condition(step.post_condition);
    auto duration = partial_order ? step_duration(env, original)
                                  : timed_step_duration(env.expression_factory, original);
    mapped.duration = duration ? StepDuration::given : StepDuration::none;
    if (duration) mapped.given_duration = *duration;
    return mapped;
  };
  return rebuild_plan(plan, map_step, "intermediate effects compiler");
}

}  // namespace dravo::model
