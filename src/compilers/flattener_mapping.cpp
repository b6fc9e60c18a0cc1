// The flattener's mapping of plans and action instances between the flat
// problem and the structured one. A flat member action carries the object it
// runs on as its first parameter; a step of the structured problem carries it
// as its instance. Objects re-created by the flattener are mapped to their
// counterparts, so a mapped plan speaks of the target problem's own objects.

#include "compilers/flattener.hpp"
#include "compilers/plan_rebuilding.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

namespace {

Node* mapped(const std::unordered_map<Node*, Node*>& map, Node* node) {
  auto found = map.find(node);
  return found == map.end() ? node : found->second;
}

}  // namespace

ActionInstance Flattener::lift(const std::shared_ptr<ActionImpl>& action,
                               const std::vector<Node*>& parameters) const {
  ExpressionFactory& factory = input->environment().expression_factory;
  auto member = inverse_actions_map.find(action);
  const auto& target = member == inverse_actions_map.end() ? action : member->second;

  std::shared_ptr<InstanceImpl> instance;
  std::size_t first = 0;
  if (!parameters.empty() && action->parameters().size() != target->parameters().size()) {
    if (!factory.is_instance_reference(parameters.front())) {
      throw InternalError("Invalid object parameter for action ") << action->name();
    }
    instance =
        factory.get_instance_from_reference(mapped(input_object_references, parameters.front()));
    first = 1;
  }
  std::vector<Node*> actual;
  actual.reserve(parameters.size() - first);
  for (std::size_t i = first; i < parameters.size(); ++i) {
    actual.push_back(mapped(input_object_references, parameters[i]));
  }
  return ActionInstance(instance, target, std::move(actual));
}

std::pair<std::shared_ptr<ActionImpl>, std::vector<Node*>> Flattener::lower(
    const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
    const std::vector<Node*>& parameters) const {
  auto flat = actions_map.find(action);
  if (flat == actions_map.end()) {
    throw InternalError("Found an action that is unknown to the flattener!");
  }
  std::vector<Node*> actual;
  actual.reserve(parameters.size() + 1);
  if (instance) {
    ExpressionFactory& factory = input->environment().expression_factory;
    actual.push_back(mapped(flat_object_references, factory.make_instance_reference(instance)));
  }
  for (Node* parameter : parameters) actual.push_back(mapped(flat_object_references, parameter));
  return {flat->second, std::move(actual)};
}

// Conjunct by conjunct: f(o, a1, ..., an) == v on a flat member fluent f made
// from member g becomes o.g(a1, ..., an) == v; then flat objects and flat
// top-level fluents are replaced by the input's. A post-condition that is no
// conjunction counts as its only conjunct; conjuncts of other shapes are kept.
Node* Flattener::rewrite_post_condition_back(Node* post_condition,
                                             const ExpressionSubstituter& to_input) const {
  if (post_condition == nullptr) return nullptr;
  ExpressionFactory& factory = input->environment().expression_factory;
  std::vector<Node*> conjuncts = post_condition_operands(post_condition);
  for (Node*& conjunct : conjuncts) {
    if (conjunct->n >= 2 && conjunct->children[0]->n > 0) {
      Node* application = conjunct->children[0];
      auto member = inverse_fluents_map.find(factory.get_fluent_from_reference(application));
      if (member != inverse_fluents_map.end()) {
        std::vector<Node*> arguments(application->children + 1,
                                     application->children + application->n);
        conjunct = factory.make_equals(
            factory.make_scoping(application->children[0],
                                 factory.make_fluent_reference(member->second, arguments)),
            conjunct->children[1]);
      }
    }
    conjunct = to_input(conjunct);
  }
  return factory.make_and(conjuncts);
}

ActionInstance Flattener::map_back(const std::shared_ptr<InstanceImpl>& /*instance*/,
                                   const std::shared_ptr<ActionImpl>& action,
                                   const std::vector<Node*>& parameters) const {
  return lift(action, parameters);
}

std::shared_ptr<Plan> Flattener::map_back(const std::shared_ptr<Plan>& plan) const {
  ExpressionSubstituter to_input(input->environment(), input_object_references,
                                 input_fluent_references);
  auto map_step = [&](const StepMapping& step) {
    auto [instance, action, parameters] = lift(step.action, step.parameters);
    return StepMapping{instance, action, std::move(parameters),
                       rewrite_post_condition_back(step.post_condition, to_input)};
  };
  return rebuild_plan(plan, map_step, "flattener");
}

std::vector<ConditionalActionInstance> Flattener::map_forward(
    const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
    const std::vector<Node*>& parameters) const {
  auto [flat, actual] = lower(instance, action, parameters);
  return {ConditionalActionInstance(nullptr, flat, std::move(actual), nullptr)};
}

std::shared_ptr<TimeTriggeredPlan> Flattener::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>& plan) const {
  if (!plan) throw InternalError("Unknown plan kind to be converted by flattener");
  auto map_step = [&](const StepMapping& step) {
    auto [flat, actual] = lower(step.instance, step.action, step.parameters);
    return StepMapping{nullptr, flat, std::move(actual), nullptr};
  };
  return rebuild_plan(*plan, map_step);
}

}  // namespace dravo::model
