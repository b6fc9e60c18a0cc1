/*
 * Rebuilds a flat problem over the objects of a second, bounding problem, so that objects the
 * input lacks exist but start inactive. Each input user type gets a Boolean constant that is true
 * for the input's own objects and false for the added ones. Every action is remade to require, at
 * its start, that each user-typed parameter names an active object, and action costs follow the
 * remade actions. Fluents on added objects get default initial values, found by building an
 * intermediate problem and scanning its ground fluents. Plans map back by swapping each action for
 * its source and dropping post-condition conjuncts about added objects, while the other mappings
 * throw.
 */
#include "compilers/bounder.hpp"
#include "compilers/problem_contents.hpp"

#include <map>

#include "compilers/action_costs.hpp"
#include "compilers/plan_rebuilding.hpp"
#include "compilers/problem_shape.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_substituter.hpp"
#include "expressions/print_expression.hpp"
#include "model/function_value.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"
#include "model/type_acceptance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

namespace {

// Whether an argument of the application refers to one of the objects.
bool mentions_any(const ExpressionFactory& f, Node* application,
                  const std::set<std::shared_ptr<InstanceImpl>>& objects) {
  // Only direct arguments are checked; an instance reference nested deeper inside an argument is
  // not seen.
  for (std::uint64_t i = 0; i < application->n; ++i) {
    Node* argument = application->children[i];
    if (f.is_instance_reference(argument) &&
        objects.count(f.get_instance_from_reference(argument)) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Holds the state of one do_computation call: the problem parts being collected, inherited from
// ProblemContents, and the lookups that bound_actions needs.
struct Bounder::Run : ProblemContents {
  explicit Run(const ProblemInstanceImpl& input)
      : env(input.environment()), factory(env.expression_factory), models(*env.model_factory) {}

  Environment& env;
  ExpressionFactory& factory;
  ModelFactory& models;

  // The activity constant of each user type of the input.
  std::map<const TypeBase*, std::shared_ptr<ConstantImpl>> activity;
  // The input's action-cost metric, empty when it has none; bound_actions rebuilds it over the new
  // actions.
  std::shared_ptr<MinimizeActionCost> cost_metric;
};

Bounder::Bounder(const std::shared_ptr<ProblemInstanceImpl>& problem,
                 std::shared_ptr<ProblemInstanceImpl> bounding_problem)
    : BasicTransformer(problem), bounding_problem(std::move(bounding_problem)) {}

Bounder::~Bounder() = default;

void Bounder::do_computation() {
  // Checked first, so a problem that is not flat fails before any table is filled.
  if (!is_flat(*input)) {
    throw InternalError("The bounding phase can be only applied to flattened models!");
  }
  Run run(*input);
  // The output's objects are exactly those of the bounding problem; an input object missing from
  // it does not appear in the output.
  collect_objects(run);
  for (const auto& [name, fluent] : input->fluents) run.fluents.push_back(fluent);
  for (const auto& [name, constant] : input->constants) run.constants.push_back(constant);
  // Must follow collect_objects, since the constants' values depend on added_instances.
  make_activity_constants(run);

  // The cost metric is split off so bound_actions can key it by the new actions; the other metrics
  // pass through unchanged and in order.
  SplitMetrics metrics = split_action_cost(input->metrics);
  run.metrics = std::move(metrics.others);
  run.cost_metric = std::move(metrics.action_cost);
  bound_actions(run);

  // The input's statements are copied before the intermediate problem is built, and the initial
  // values for added objects are appended after it.
  run.statements.assign(input->expressions.begin(), input->expressions.end());
  run.label_orderings.assign(input->labels_ordering.begin(), input->labels_ordering.end());
  // The intermediate problem only serves to list the ground fluents; result is built from the same
  // Run after those statements are added, and set last so a throw leaves it empty.
  auto intermediate = run.make_problem(run.models);
  initialise_added_objects(run, *intermediate);
  result = run.make_problem(run.models);
}

void Bounder::collect_objects(Run& run) {
  for (const auto& [name, instance] : bounding_problem->instances_by_name) {
    // Matched by name: for input objects {a} and bounding objects {a, b}, only b counts as added.
    if (!input->has_instance(name)) added_instances.insert(instance);
    run.instances.push_back(instance);
  }
}

// Types are compared as objects: an object of another type of the same name,
// or of a type derived from T, gets no value in T's constant (unless T is an
// either type that takes it).
void Bounder::make_activity_constants(Run& run) {
  for (const auto& [name, type] : input->user_types) {
    run.user_types.push_back(type);
    auto active = std::make_shared<FunctionValueImpl>();
    // Values are assigned only for the bounding problem's objects of this type; with a from the
    // input and b added, a maps to true and b to false.
    for (const auto& instance : objects_of_type(bounding_problem->instances_by_name, type)) {
      active->add_assignment(
          {run.factory.make_instance_reference(instance)},
          run.factory.make_boolean_constant(added_instances.count(instance) == 0));
    }
    // One Boolean constant per user type, with a single parameter p of that type, named
    // _is_active_ followed by the type name.
    auto constant =
        run.models.make_constant("_is_active_" + name, run.models.make_boolean_type(), {},
                                 {std::make_shared<ParameterImpl>("p", type)}, {{"", active}});
    run.constants.push_back(constant);
    // Keyed by the input's type object, which is what action parameters carry, so the lookup goes
    // by identity and not by name.
    run.activity[type.get()] = constant;
  }
}

void Bounder::bound_actions(Run& run) {
  ExpressionFactory& f = run.factory;
  // Made once and shared by every activity condition.
  Node* at_start = f.make_point_interval(f.make_start_anchor());
  // A new cost metric is made only when the input had one, since its keys must be the new actions.
  auto costs = run.cost_metric ? std::make_shared<MinimizeActionCost>() : nullptr;
  for (const auto& [name, action] : input->actions) {
    Parameters parameters;
    ExpressionSubstituter::NodeMap renaming;
    std::vector<Node*> body;
    for (const auto& parameter : action->parameters()) {
      auto type = parameter->type();
      // Fresh parameters with the same names and types, so the remade action shares no parameter
      // object with its source; renaming maps each old reference to its new one.
      parameters.push_back(std::make_shared<ParameterImpl>(parameter->name(), type));
      Node* reference = f.make_parameter_reference(parameters.back());
      renaming[f.make_parameter_reference(parameter)] = reference;
      // Only user-typed parameters get an activity condition; Boolean and numeric ones are only
      // renamed.
      if (!type->is_user_defined()) continue;
      auto activity = run.activity.find(type.get());
      // A user type that the input does not declare has no activity constant to test.
      if (activity == run.activity.end()) {
        throw InternalError("Found a parameter of a user type that the problem does not declare: ")
            << type->reference_name();
      }
      // For example, move(r) with r of type Robot gains, at its start, the condition
      // _is_active_Robot(r).
      body.push_back(f.make_temporal_expression(
          at_start, f.make_constant_reference(activity->second, {reference})));
    }
    // The activity conditions already use the new parameters, so only the source's own statements
    // go through the substitution.
    ExpressionSubstituter substitute(run.env, renaming, {});
    for (Node* statement : action->expressions) body.push_back(substitute(statement));

    // Keeps the name, process flag and simulated effects; source_actions records the pairing for
    // map_back.
    auto bounded = run.models.make_action(name, {}, action->is_process(), parameters, body,
                                          action->simulated_effects());
    source_actions[bounded] = action;
    run.actions.push_back(bounded);
    // The cost expression refers to the source parameters, so it goes through the same
    // substitution.
    if (run.cost_metric) costs->costs[bounded] = substitute(cost_of(*run.cost_metric, action));
  }
  // Added after the loop, so the cost metric comes after the other metrics.
  if (costs) run.metrics.push_back(costs);
}

void Bounder::initialise_added_objects(Run& run, const ProblemInstanceImpl& intermediate) {
  ExpressionFactory& f = run.factory;
  // Boolean fluents get false and numeric ones zero; a user-typed fluent gets the first
  // bounding-problem object of its type, and anything else, or a type with no objects, throws.
  auto default_value = [&](Node* application) -> Node* {
    auto type = f.get_fluent_from_reference(application)->type();
    if (type->is_boolean()) return f.make_boolean_constant(false);
    if (type->is_integer()) return f.make_integer_constant(integer(0));
    if (type->is_rational()) return f.make_rational_constant(rational(0));
    if (type->is_user_defined()) {
      auto objects = objects_of_type(bounding_problem->instances_by_name, type);
      if (!objects.empty()) return f.make_instance_reference(objects.front());
    }
    throw InternalError("No default value for the fluent on an added object: ")
        << print_expression(application);
  };
  Node* at_start = f.make_point_interval(f.make_start_anchor());
  for (Node* application : intermediate.all_ground_fluents(false)) {
    // Only fluents with an added object among their direct arguments get a value; the statements
    // copied from the input are left as they are.
    if (!mentions_any(f, application, added_instances)) continue;
    // Each value is an assignment made at the start of the plan.
    run.statements.push_back(f.make_temporal_expression(
        at_start, f.make_assign(application, default_value(application))));
  }
}

Node* Bounder::filter_post_condition(Node* post_condition) const {
  // A step without a post-condition keeps none.
  if (post_condition == nullptr) return nullptr;
  ExpressionFactory& f = input->environment().expression_factory;
  // A conjunct without operands, or whose first operand has none, stays.
  auto on_added_object = [&](Node* conjunct) {
    // For example, a conjunct whose first operand is at(b), with b an added object, is dropped.
    return conjunct->n > 0 && mentions_any(f, conjunct->children[0], added_instances);
  };
  std::vector<Node*> kept;
  // A single condition is treated as one conjunct, so the result is always an and, possibly with
  // no operands.
  if (!f.is_and(post_condition)) {
    if (!on_added_object(post_condition)) kept.push_back(post_condition);
    return f.make_and(kept);
  }
  for (std::uint64_t i = 0; i < post_condition->n; ++i) {
    if (!on_added_object(post_condition->children[i])) kept.push_back(post_condition->children[i]);
  }
  return f.make_and(kept);
}

std::shared_ptr<Plan> Bounder::map_back(const std::shared_ptr<Plan>& plan) const {
  // Each step goes back to its source action with unchanged parameters, since a remade action
  // keeps its source's parameter list; the context object is set to nullptr.
  auto map_step = [&](const StepMapping& step) {
    auto source = source_actions.find(step.action);
    if (source == source_actions.end()) {
      // Only actions made by this transformer's computation can be mapped back.
      throw InternalError("Found an action that is unknown to the bounder!");
    }
    return StepMapping{nullptr, source->second, step.parameters,
                       filter_post_condition(step.post_condition)};
  };
  // rebuild_plan applies map_step to each step and returns a new plan of the same kind.
  return rebuild_plan(plan, map_step, "bounder");
}

ActionInstance Bounder::map_back(const std::shared_ptr<InstanceImpl>&,
                                 const std::shared_ptr<ActionImpl>&,
                                 const std::vector<Node*>&) const {
  // The bounder maps only whole plans back; this and both forward mappings throw.
  throw InternalError("Not supported!");
}

std::vector<ConditionalActionInstance> Bounder::map_forward(const std::shared_ptr<InstanceImpl>&,
                                                            const std::shared_ptr<ActionImpl>&,
                                                            const std::vector<Node*>&) const {
  throw InternalError("Not supported!");
}

std::shared_ptr<TimeTriggeredPlan> Bounder::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>&) const {
  throw InternalError("Not supported!");
}

}  // namespace dravo::model
