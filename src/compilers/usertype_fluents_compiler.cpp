/*
 * Removes object-valued fluents from a ground problem. do_computation builds a new problem in
 * which each such fluent is replaced by a Boolean fluent with one more argument, and every action
 * body, cost, statement, label ordering and metric is rewritten through a
 * UserTypeFluentsSubstituter. It also fills source_fluents and source_actions, which map each new
 * fluent and action to its input counterpart. map_back reads these maps to turn a plan over the
 * new problem into one over the input, so it needs do_computation to have run first. The other
 * mapping methods always throw.
 */
#include "compilers/usertype_fluents_compiler.hpp"

#include <unordered_set>

#include "compilers/plan_rebuilding.hpp"
#include "compilers/problem_contents.hpp"
#include "compilers/usertype_fluents_substituter.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/metrics.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

UserTypeFluentsCompiler::UserTypeFluentsCompiler(
    const std::shared_ptr<ProblemInstanceImpl>& problem)
    : BasicTransformer(problem) {}

UserTypeFluentsCompiler::~UserTypeFluentsCompiler() = default;

// A replaced fluent used where no object is assigned or compared (say, two
// such fluents compared) would be left without its object argument: refused
// rather than handed on as a malformed reference.
Node* UserTypeFluentsCompiler::rewrite(const UserTypeFluentsSubstituter& substitute,
                                       Node* expression) const {
  // The substituter rewrites the whole expression first. The loop below then checks the result
  // rather than the input, because only the rewritten form shows whether a replacement fluent
  // received its object argument.
  ExpressionFactory& factory = input->environment().expression_factory;
  Node* rewritten = substitute(expression);
  std::vector<Node*> pending{rewritten};
  std::unordered_set<Node*> seen;
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    // Rewritten expressions can share subexpressions, so the seen set ensures each node is checked
    // once.
    if (!seen.insert(node).second) continue;
    if (factory.is_fluent_reference(node)) {
      auto fluent = factory.get_fluent_from_reference(node);
      // The arity of a replacement fluent counts its appended ut parameter. For example, pos(r1)
      // := l2 becomes pos(r1, l1) := false and similar, with two arguments, and passes. A bare
      // pos(r1), left by a comparison of two replaced fluents, keeps one argument against an arity
      // of two and is refused.
      if (source_fluents.count(fluent) != 0 && node->n != fluent->arity()) {
        throw InternalError("The UserTypeFluentsSubstituter supports object-valued fluents only ")
            << "in assignments of objects and comparisons with objects: "
            << print_expression(expression);
      }
    }
    // The order of children does not matter: every node is visited whatever the order.
    pending.insert(pending.end(), node->children, node->children + node->n);
  }
  return rewritten;
}

std::vector<Node*> UserTypeFluentsCompiler::rewrite_statement(
    const UserTypeFluentsSubstituter& substitute, Node* statement) const {
  ExpressionFactory& factory = input->environment().expression_factory;
  Node* rewritten = rewrite(substitute, statement);
  Node* qualifier = nullptr;
  Node* body = rewritten;
  // A temporal statement is split into its qualifier and body, so that each piece can be wrapped
  // again with the same qualifier.
  if (factory.is_temporal_expression(rewritten)) {
    qualifier = rewritten->children[0];
    body = rewritten->children[1];
  }
  // Only a non-empty conjunction whose first child is an assignment is split, which is the form
  // enumerate gives an object assignment. Any other statement, including an empty and, stays
  // whole.
  if (!factory.is_and(body) || body->n == 0 || !factory.is_assign(body->children[0])) {
    return {rewritten};
  }
  std::vector<Node*> parts;
  for (std::uint64_t i = 0; i < body->n; ++i) {
    Node* part = body->children[i];
    // For example, at start pos(r1) := l2 over the objects l1, l2 and l3 yields three statements,
    // each under at start.
    parts.push_back(qualifier ? factory.make_temporal_expression(qualifier, part) : part);
  }
  return parts;
}

void UserTypeFluentsCompiler::do_computation() {
  Environment& env = input->environment();
  ExpressionFactory& factory = env.expression_factory;
  ModelFactory& models = *env.model_factory;
  ProblemContents out;
  // Constants, objects and user types carry over unchanged.
  for (const auto& [name, constant] : input->constants) out.constants.push_back(constant);
  for (const auto& [name, instance] : input->instances_by_name) out.instances.push_back(instance);
  for (const auto& [name, type] : input->user_types) out.user_types.push_back(type);

  std::unordered_map<Node*, Node*> substitutions;
  for (const auto& [name, fluent] : input->fluents) {
    // A fluent whose type is not user-defined is kept as the same object.
    if (fluent->type()->kind() != TypeBase::USER_DEFINED) {
      out.fluents.push_back(fluent);
      continue;
    }
    // New parameter objects are made with the same names and types. ut is appended last, which is
    // where enumerate places the object and where post_condition_back looks for it.
    Parameters parameters;
    for (const auto& parameter : fluent->parameters()) {
      parameters.push_back(std::make_shared<ParameterImpl>(parameter->name(), parameter->type()));
    }
    parameters.push_back(std::make_shared<ParameterImpl>("ut", fluent->type()));
    // The replacement keeps the fluent's name with a Boolean type. The object-valued fluent is not
    // added to out.
    auto replacement = models.make_fluent(name, models.make_boolean_type(), {}, parameters);
    out.fluents.push_back(replacement);
    source_fluents[replacement] = fluent;
    // The keys are argument-free references, which is the form the substituter's is_replaced and
    // walk_fluent_reference look up.
    substitutions[factory.make_fluent_reference(fluent, {})] =
        factory.make_fluent_reference(replacement, {});
  }

  std::shared_ptr<MinimizeActionCost> input_costs;
  for (const auto& metric : input->metrics) {
    if (metric->kind != MINIMIZE_ACTION_COST) continue;
    // At most one action-cost metric is allowed, because its costs are rebuilt over the compiled
    // actions below.
    if (input_costs) throw InternalError("Multiple MINIMIZE_ACTION_COST metrics");
    input_costs = std::static_pointer_cast<MinimizeActionCost>(metric);
  }

  auto costs = std::make_shared<MinimizeActionCost>();
  for (const auto& [name, action] : input->actions) {
    if (action->has_parameters()) {
      throw InternalError("UserTypeFluentsCompiler transformer only works with ground actions!");
    }
    if (!action->simulated_effects().empty()) {
      throw InternalError(
          "Usertype fluents compiler cannot be applied to problem with simulated effects");
    }
    UserTypeFluentsSubstituter substitute(env, substitutions, input->instances_by_name);
    std::vector<Node*> body;
    for (Node* statement : action->expressions) {
      for (Node* part : rewrite_statement(substitute, statement)) body.push_back(part);
    }
    // The compiled action keeps the name and the process kind, takes no parameters, and has the
    // flattened list of rewritten statements as its body.
    auto compiled = models.make_action(name, {}, action->is_process(), {}, body, {});
    out.actions.push_back(compiled);
    // map_back follows this entry from a plan step back to the input action.
    source_actions[compiled] = action;
    if (input_costs) {
      auto cost = input_costs->costs.find(action);
      // When an action-cost metric exists, every input action must have a cost. Each cost
      // expression is rewritten with the same substituter as the action.
      if (cost == input_costs->costs.end()) {
        throw InternalError("The following action does not have a cost: ") << name;
      }
      costs->add_cost(compiled, rewrite(substitute, cost->second));
    }
  }

  UserTypeFluentsSubstituter substitute(env, substitutions, input->instances_by_name);
  for (Node* statement : input->expressions) {
    for (Node* part : rewrite_statement(substitute, statement)) out.statements.push_back(part);
  }
  for (const auto& [first, second] : input->labels_ordering) {
    out.label_orderings.emplace_back(rewrite(substitute, first), rewrite(substitute, second));
  }
  // Metrics keep their input order. The action-cost metric is swapped for the costs built over the
  // compiled actions, the two final-value metrics are rewritten, and any other kind, such as
  // makespan, passes unchanged.
  for (const auto& metric : input->metrics) {
    switch (metric->kind) {
      case MINIMIZE_ACTION_COST:
        out.metrics.push_back(costs);
        break;
      case MINIMIZE_EXPRESSION_ON_FINAL_VALUE:
        out.metrics.push_back(std::make_shared<MinimizeExpressionOnFinalValue>(
            rewrite(substitute,
                    std::static_pointer_cast<MinimizeExpressionOnFinalValue>(metric)->expression)));
        break;
      case MAXIMIZE_EXPRESSION_ON_FINAL_VALUE:
        out.metrics.push_back(std::make_shared<MaximizeExpressionOnFinalValue>(
            rewrite(substitute,
                    std::static_pointer_cast<MaximizeExpressionOnFinalValue>(metric)->expression)));
        break;
      default:
        out.metrics.push_back(metric);
    }
  }
  result = out.make_problem(models);
}

// f(a, o) == true gives f(a) == o on the replaced fluent; f(a, o) == false
// says nothing the true one does not, and goes.
Node* UserTypeFluentsCompiler::post_condition_back(Node* post_condition) const {
  // A missing post-condition stays missing.
  if (post_condition == nullptr) return nullptr;
  ExpressionFactory& factory = input->environment().expression_factory;
  std::vector<Node*> operands = post_condition_operands(post_condition);
  std::vector<Node*> kept;
  for (Node* operand : operands) {
    // Only an operand with at least two children whose first child is a fluent reference with
    // arguments can concern a replacement. A replacement always has at least its ut argument, so a
    // zero-argument reference is kept as it is.
    Node* reference = operand->n >= 2 ? operand->children[0] : nullptr;
    if (reference == nullptr || !factory.is_fluent_reference(reference) || reference->n == 0) {
      kept.push_back(operand);
      continue;
    }
    auto source = source_fluents.find(factory.get_fluent_from_reference(reference));
    if (source == source_fluents.end()) {
      kept.push_back(operand);
      continue;
    }
    // An operand whose second child is the constant false is dropped.
    if (!factory.get_boolean_constant(operand->children[1])) continue;
    // Every argument but the last is kept, and the last becomes the compared value. For example,
    // pos(r1, l2) == true turns into pos(r1) == l2 over the input fluent.
    std::vector<Node*> arguments(reference->children, reference->children + reference->n - 1);
    kept.push_back(factory.make_equals(factory.make_fluent_reference(source->second, arguments),
                                       reference->children[reference->n - 1]));
  }
  // The result is the conjunction of the kept operands, in their order.
  return factory.make_and(kept);
}

std::shared_ptr<Plan> UserTypeFluentsCompiler::map_back(const std::shared_ptr<Plan>& plan) const {
  const bool time_triggered = std::dynamic_pointer_cast<TimeTriggeredPlan>(plan) != nullptr;
  auto map_step = [&](const StepMapping& step) -> std::optional<StepMapping> {
    // Every step must come from an action made in do_computation.
    auto source = source_actions.find(step.action);
    if (source == source_actions.end()) {
      throw InternalError("Found an action that is unknown to ")
          << "the usertype fluents compiler!";
    }
    // Each step takes the matching input action and its post-condition mapped back.
    StepMapping mapped{nullptr, source->second, {}, post_condition_back(step.post_condition)};
    // Time-triggered steps always have a duration, partial-order ones keep theirs.
    if (time_triggered) mapped.duration = StepDuration::always;
    return mapped;
  };
  // The compiler's name is passed to rebuild_plan as the label for its messages.
  return rebuild_plan(plan, map_step, "the usertype fluents compiler");
}

ActionInstance UserTypeFluentsCompiler::map_back(const std::shared_ptr<InstanceImpl>&,
                                                 const std::shared_ptr<ActionImpl>&,
                                                 const std::vector<Node*>&) const {
  // Mapping single action instances back or forward is not offered by this compiler.
  throw InternalError("Not supported!");
}

std::vector<ConditionalActionInstance> UserTypeFluentsCompiler::map_forward(
    const std::shared_ptr<InstanceImpl>&, const std::shared_ptr<ActionImpl>&,
    const std::vector<Node*>&) const {
  throw InternalError("Not supported!");
}

std::shared_ptr<TimeTriggeredPlan> UserTypeFluentsCompiler::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>&) const {
  throw InternalError("Not supported!");
}

}  // namespace dravo::model
