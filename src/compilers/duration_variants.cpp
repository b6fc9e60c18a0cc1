/*
 * Builds the duration constraint and the non-emptiness test for one range of durations, and keeps
 * the variant bookkeeping that the duration-splitting compilers share. A compiler calls
 * Output::start, then make_variant or carry_over for each input action, then Output::finish.
 * make_variant and carry_over fill variant_origin (each output action to its input action) and
 * action_variants (each input action to its variants and their selection conditions). The four
 * mapping methods read only those two maps. forget_variants empties both maps and the output's
 * actions and costs, so that a computation can fall back to carrying every action over.
 */
#include "compilers/duration_variants.hpp"

#include <string>

#include "compilers/action_costs.hpp"
#include "compilers/plan_rebuilding.hpp"
#include "compilers/problem_shape.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/action.hpp"
#include "model/metrics.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

namespace {

// Shared message for every lookup of an action that has no entry in variant_origin or
// action_variants.
const char* const kUnknownAction = "Found an action that is unknown to the transformer!";

}  // namespace

Node* update_duration_expression(ExpressionFactory& factory, const Bound<rational>& lower,
                                 const Bound<rational>& upper) {
  Node* d = factory.make_duration_anchor();
  Node* low = factory.make_rational_constant(lower.value);
  // Example: lower {3, non-strict} and upper {3, non-strict} give d == 3, while lower {3, strict}
  // with upper {3, non-strict} fall through to and(d > 3, d <= 3).
  if (lower.value == upper.value && !lower.strict && !upper.strict) {
    return factory.make_equals(d, low);
  }
  std::vector<Node*> operands{lower.strict ? factory.make_gt(d, low) : factory.make_ge(d, low)};
  // An upper value of -1 marks no upper bound, and a value of 0 is left out as well, so lower {2,
  // non-strict} with upper {-1} gives and(d >= 2) with a single operand.
  if (upper.value > rational(0)) {
    Node* high = factory.make_rational_constant(upper.value);
    operands.push_back(upper.strict ? factory.make_lt(d, high) : factory.make_le(d, high));
  }
  return factory.make_and(operands);
}

bool is_nonempty_range(const Bound<rational>& lower, const Bound<rational>& upper,
                       bool unbounded_ok) {
  // -1 is the absent upper bound and is accepted here only when the caller allows an unbounded
  // range; otherwise the comparisons below treat it as the number -1.
  if (unbounded_ok && upper.value == rational(-1)) return true;
  if (lower.value < upper.value) return true;
  // Equal values: [3, 3] is a range, but (3, 3] and [3, 3) are not.
  return lower.value == upper.value && !lower.strict && !upper.strict;
}

// ---- Output -------------------------------------------------------------------

void DurationVariantsTransformer::Output::start(const ProblemInstanceImpl& input,
                                                const char* multiple_costs) {
  // Only a flat problem is accepted. The declaration lists are filled in the iteration order of
  // the input maps, and the actions are left for the variants.
  if (!is_flat(input)) throw InternalError("This phase can be only applied to flattened models!");
  for (const auto& [name, fluent] : input.fluents) fluents.push_back(fluent);
  for (const auto& [name, constant] : input.constants) constants.push_back(constant);
  for (const auto& [name, instance] : input.instances_by_name) instances.push_back(instance);
  for (const auto& [name, type] : input.user_types) user_types.push_back(type);
  // The action-cost metric is held apart so that finish can rebuild it from the costs gathered per
  // output action; every other metric passes through unchanged.
  SplitMetrics split = split_action_cost(input.metrics, multiple_costs);
  metrics = std::move(split.others);
  cost_metric = std::move(split.action_cost);
}

Node* DurationVariantsTransformer::Output::cost_of(const ActionPtr& action) const {
  return cost_metric ? model::cost_of(*cost_metric, action) : nullptr;
}

std::shared_ptr<ProblemInstanceImpl> DurationVariantsTransformer::Output::finish(
    const ProblemInstanceImpl& input) {
  statements.assign(input.expressions.begin(), input.expressions.end());
  label_orderings.assign(input.labels_ordering.begin(), input.labels_ordering.end());
  // Without an input cost metric none is added, and costs stays empty because cost_of returns
  // null.
  if (cost_metric) {
    auto new_costs = std::make_shared<MinimizeActionCost>();
    new_costs->costs = costs;
    metrics.push_back(new_costs);
  }
  return make_problem(*input.environment().model_factory);
}

// ---- Variants -----------------------------------------------------------------

DurationVariantsTransformer::~DurationVariantsTransformer() = default;

const std::string& DurationVariantsTransformer::get_action_fresh_name(const ActionPtr& action) {
  // Example: with the counter at 0, action move gets move0. A second call for move finds move0
  // taken and advances to move1, and because the counter is shared, a later action load starts
  // from load1.
  auto candidate = [&] { return action->name() + std::to_string(name_counter); };
  std::string name = candidate();
  while (used_names.count(name)) {
    ++name_counter;
    name = candidate();
  }
  // The name stays in used_names for the transformer's lifetime. The returned reference points
  // into that set, whose elements keep their address across rehashing.
  return *used_names.insert(std::move(name)).first;
}

ActionPtr DurationVariantsTransformer::make_variant(Output& output, const ActionPtr& origin,
                                                    const std::vector<Node*>& body,
                                                    Node* selection) {
  Environment& env = input->environment();
  ExpressionFactory& factory = env.expression_factory;
  std::vector<std::shared_ptr<ParameterImpl>> parameters;
  // Maps each reference to an input parameter onto the reference to its fresh counterpart, so the
  // variant refers to none of the origin's parameter objects.
  ExpressionSubstituter::NodeMap moved;
  for (const auto& old : origin->parameters()) {
    parameters.push_back(std::make_shared<ParameterImpl>(old->name(), old->type()));
    moved[factory.make_parameter_reference(old)] =
        factory.make_parameter_reference(parameters.back());
  }
  // Ground actions, the common case, have nothing to move.
  std::unique_ptr<ExpressionSubstituter> substitute;
  if (!moved.empty())
    substitute =
        std::make_unique<ExpressionSubstituter>(env, moved, ExpressionSubstituter::NodeMap{});
  // Without a substituter, the statements, the selection and the cost are used as given.
  auto moved_onto_variant = [&](Node* e) { return substitute ? (*substitute)(e) : e; };
  std::vector<Node*> new_body;
  new_body.reserve(body.size());
  for (Node* statement : body) new_body.push_back(moved_onto_variant(statement));
  Node* new_selection = moved_onto_variant(selection);
  // The cost is read from the origin, because the variant has no entry in the cost metric, and is
  // moved onto the variant's parameters below.
  Node* cost = output.cost_of(origin);

  ActionPtr variant =
      env.model_factory->make_action(get_action_fresh_name(origin), {}, origin->is_process(),
                                     parameters, new_body, origin->simulated_effects());
  output.actions.push_back(variant);
  variant_origin[variant] = origin;
  // Appended, so variants_of lists the variants in the order they were made, which is the order in
  // which map_forward tries them.
  action_variants[origin].emplace_back(variant, new_selection);
  if (cost) output.costs[variant] = moved_onto_variant(cost);
  return variant;
}

void DurationVariantsTransformer::carry_over(Output& output, const ActionPtr& action) {
  Node* cost = output.cost_of(action);
  output.actions.push_back(action);
  variant_origin[action] = action;
  // Replaces any earlier list, so the action stands only for itself.
  action_variants[action] = {
      {action, input->environment().expression_factory.make_boolean_constant(true)}};
  if (cost) output.costs[action] = cost;
}

void DurationVariantsTransformer::forget_variants(Output& output) {
  // name_counter and used_names are kept, so the names of discarded variants are not reused.
  variant_origin.clear();
  action_variants.clear();
  output.actions.clear();
  output.costs.clear();
}

const std::vector<std::pair<ActionPtr, Node*>>& DurationVariantsTransformer::variants_of(
    const ActionPtr& action) const {
  auto found = action_variants.find(action);
  if (found == action_variants.end()) throw InternalError(kUnknownAction);
  return found->second;
}

// ---- Mapping ------------------------------------------------------------------

ActionInstance DurationVariantsTransformer::map_back(const std::shared_ptr<InstanceImpl>& instance,
                                                     const std::shared_ptr<ActionImpl>& action,
                                                     const std::vector<Node*>& parameters) const {
  auto found = variant_origin.find(action);
  if (found == variant_origin.end()) throw InternalError(kUnknownAction);
  return ActionInstance(instance, found->second, parameters);
}

std::vector<ConditionalActionInstance> DurationVariantsTransformer::map_forward(
    const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
    const std::vector<Node*>& parameters) const {
  std::vector<ConditionalActionInstance> instances;
  // Every variant becomes a candidate that carries its selection condition, with the input
  // parameters unchanged.
  for (const auto& [variant, selection] : variants_of(action)) {
    instances.emplace_back(instance, variant, parameters, selection);
  }
  return instances;
}

std::shared_ptr<Plan> DurationVariantsTransformer::map_back(
    const std::shared_ptr<Plan>& plan) const {
  // An unknown action fails a partial-order plan but only leaves a
  // time-triggered step out.
  bool partial_order = std::dynamic_pointer_cast<POTPlan>(plan) != nullptr;
  auto map_step = [&](const StepMapping& step) -> std::optional<StepMapping> {
    auto found = variant_origin.find(step.action);
    if (found == variant_origin.end()) {
      if (partial_order) throw InternalError(kUnknownAction);
      return std::nullopt;
    }
    // Instance, parameters and post-condition are kept; only the action is swapped for its input
    // action.
    return StepMapping{step.instance, found->second, step.parameters, step.post_condition};
  };
  return rebuild_plan(plan, map_step, "the transformer");
}

std::shared_ptr<TimeTriggeredPlan> DurationVariantsTransformer::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>& plan) const {
  if (!plan) throw InternalError("Unknown plan kind to be converted by the transformer");
  Environment& env = plan->environment();
  ExpressionFactory& factory = env.expression_factory;
  ExpressionSimplifier simplify(env);
  auto mapped = std::make_shared<TimeTriggeredPlan>(env);
  for (const auto& [start, steps] : plan->get_steps()) {
    for (const auto& step : steps) {
      // Puts the step's duration in place of the duration anchor. Example: with duration 4, the
      // selection and(d >= 2, d < 5) becomes and(4 >= 2, 4 < 5) and simplifies to true.
      ExpressionSubstituter at_duration(
          env, {{factory.make_duration_anchor(), factory.make_rational_constant(step->duration)}},
          {});
      for (const auto& [variant, selection] : variants_of(step->action)) {
        Node* holds = simplify(at_duration(selection));
        // Only a selection that simplifies to the constant true selects; false, or an expression
        // that stays non-constant, does not.
        if (factory.is_boolean_constant(holds) && factory.get_boolean_constant(holds)) {
          mapped->add_step(std::make_shared<TimeTriggeredStep>(start, variant, step->parameters,
                                                               step->duration, nullptr, nullptr));
          // Only the first matching variant is used, so overlapping selections never yield two
          // steps for one input step.
          break;
        }
      }
    }
  }
  return mapped;
}

}  // namespace dravo::model
