// The grounder's mapping of plans and action instances between the ground
// problem and the lifted one.

#include "compilers/grounder.hpp"
#include "compilers/plan_rebuilding.hpp"
#include "core/errors.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

Grounder::Origin Grounder::lift(const std::shared_ptr<ActionImpl>& action,
                                const std::vector<Node*>& parameters,
                                const char* unknown_action) const {
  // Only actions recorded by record_ground_action can be lifted, and each caller passes its own
  // message so the failure names its context.
  auto found = ground_actions.find(action);
  if (found == ground_actions.end()) throw InternalError(unknown_action);
  const auto& [lifted, values] = found->second;
  const Parameters& formal = lifted->parameters();
  // The ground action's parameters fill the slots that are not finite-domain and the stored values
  // fill the finite ones, so the two counts must add up to the lifted arity.
  if (parameters.size() + values.size() != formal.size()) {
    throw InternalError("Missing parameters initialization in grounder map-back!");
  }
  std::vector<Node*> actual;
  actual.reserve(formal.size());
  auto next_value = values.begin();
  auto next_parameter = parameters.begin();
  for (const auto& parameter : formal) {
    // The lifted parameters are walked in order and the two sources interleaved; e.g. with lifted
    // ?t (not finite-domain) and ?b (boolean), stored values [true] and ground parameters [p], the
    // result is [p, true].
    actual.push_back(parameter->type()->is_finite_domain() ? *next_value++ : *next_parameter++);
  }
  return Origin(lifted, std::move(actual));
}

ActionInstance Grounder::map_back(const std::shared_ptr<InstanceImpl>& instance,
                                  const std::shared_ptr<ActionImpl>& action,
                                  const std::vector<Node*>& parameters) const {
  auto [lifted, actual] =
      lift(action, parameters, "Found an action that is unknown to the transformer!");
  return ActionInstance(instance, lifted, std::move(actual));
}

std::shared_ptr<Plan> Grounder::map_back(const std::shared_ptr<Plan>& plan) const {
  // Through lifted_expressions, each argument-less ground fluent in a post-condition becomes the
  // lifted application to its values.
  ExpressionSubstituter lift_fluents(input->environment(), lifted_expressions, {});
  auto map_step = [&](const StepMapping& step) {
    auto [lifted, actual] =
        lift(step.action, step.parameters, "Found an action that is unknown to the grounder!");
    Node* post_condition = step.post_condition ? lift_fluents(step.post_condition) : nullptr;
    return StepMapping{nullptr, lifted, std::move(actual), post_condition};
  };
  return rebuild_plan(plan, map_step, "grounder");
}

std::vector<ConditionalActionInstance> Grounder::map_forward(
    const std::shared_ptr<InstanceImpl>& /*instance*/, const std::shared_ptr<ActionImpl>& action,
    const std::vector<Node*>& parameters) const {
  // The lookup uses all the given arguments, which matches a stored key (finite values only) just
  // when every parameter is finite-domain; a ground action that still has parameters is rejected
  // as well.
  auto found = action_groundings.find(GroundingKey<ActionImpl>(action, parameters));
  if (found == action_groundings.end() || found->second->has_parameters()) {
    throw InternalError("Grounder map forward works only with action with only finite parameters!");
  }
  // The found ground action has no parameters, so the instance carries no arguments.
  return {ConditionalActionInstance(nullptr, found->second, {}, nullptr)};
}

namespace {

// The arguments of the finite-domain parameters, and those of the others.
void split_arguments(const std::shared_ptr<ActionImpl>& action, const std::vector<Node*>& arguments,
                     std::vector<Node*>& values, std::vector<Node*>& others) {
  const Parameters& formal = action->parameters();
  // The loop is bounded by both sizes, and both callers check that the sizes match beforehand.
  for (std::size_t i = 0; i < formal.size() && i < arguments.size(); ++i) {
    (formal[i]->type()->is_finite_domain() ? values : others).push_back(arguments[i]);
  }
}

}  // namespace

bool Grounder::has_ground_action(const std::shared_ptr<ActionImpl>& action,
                                 const std::vector<Node*>& arguments) const {
  // Only an action of the input, found by name and compared by pointer, is a lifted action that
  // the grounder could have left out.
  auto lifted = input->actions.find(action->name());
  if (lifted == input->actions.end() || lifted->second != action ||
      arguments.size() != action->parameters().size()) {
    return true;  // not a step the grounder leaves out; mapping it reports what is wrong
  }
  std::vector<Node*> values, others;
  split_arguments(action, arguments, values, others);
  // The finite values alone form the key, so a miss means the combination was pruned, whatever the
  // other arguments are.
  return action_groundings.count(GroundingKey<ActionImpl>(action, std::move(values))) != 0;
}

std::shared_ptr<TimeTriggeredPlan> Grounder::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>& plan) const {
  auto map_step = [&](const StepMapping& step) {
    const Parameters& formal = step.action->parameters();
    // The sizes are checked first because split_arguments silently stops at the shorter list.
    if (step.parameters.size() != formal.size()) {
      throw InternalError("Wrong number of parameters for action ")
          << step.action->name() << " in a plan to be ground";
    }
    std::vector<Node*> values, others;
    split_arguments(step.action, step.parameters, values, others);
    auto found = action_groundings.find(GroundingKey<ActionImpl>(step.action, std::move(values)));
    if (found == action_groundings.end()) {
      throw InternalError("Found an action that is unknown to the grounder!");
    }
    // The arguments that are not finite-domain become the ground action's arguments, in the order
    // of the parameters it was made with.
    return StepMapping{nullptr, found->second, std::move(others), nullptr};
  };
  if (!plan) throw InternalError("Unknown plan kind to be converted by grounder");
  return rebuild_plan(*plan, map_step);
}

}  // namespace dravo::model
