// The grounder's computation of the output problem, except the ground
// actions (grounder_actions.cpp).

#include "compilers/grounder.hpp"

#include "compilers/grounding_run.hpp"
#include "compilers/problem_shape.hpp"
#include "compilers/unread_atoms.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "model/builtin_types.hpp"
#include "model/function_value.hpp"

namespace dravo::model {

Grounder::Grounder(const std::shared_ptr<ProblemInstanceImpl>& problem, bool ground_fluents,
                   bool prune_actions, bool prune_by_initial_state, TwoChanges changes,
                   bool leave_out_unread_atoms)
    : BasicTransformer(problem),
      ground_fluents(ground_fluents),
      prune_actions(prune_actions),
      prune_by_initial_state(prune_by_initial_state),
      changes(changes),
      leave_out_unread_atoms(leave_out_unread_atoms) {}

Grounder::~Grounder() = default;

// The counter is advanced for every tried name, so the next call continues past the last suffix;
// e.g. with counter 0 and move_0 declared in the input, the result is move_1 and counter ends at
// 2.
std::string Grounder::next_free_name(const std::string& lifted, std::uint64_t& counter) const {
  std::string name;
  do {
    name = lifted + "_" + std::to_string(counter++);
  } while (input->has_name(name));
  return name;
}

void Grounder::do_computation() {
  if (!is_flat(*input)) {
    throw InternalError("The grounding phase can be only applied to flattened models!");
  }
  DRAVO_LOG(LogLevel::DEBUG) << "Grounder started!";
  // A computation that failed before may have left entries behind.
  ground_actions.clear();
  action_groundings.clear();
  fluent_groundings.clear();
  constant_groundings.clear();
  lifted_expressions.clear();
  // Run is a local, so its walkers and memo caches last only for this computation, while the
  // grounding tables filled below stay in the Grounder for mapping plans later.
  Run run(*input);

  DRAVO_LOG(LogLevel::DEBUG) << "--> Re-introduce the top-level instances";
  for (const auto& [name, instance] : input->instances_by_name) run.instances.push_back(instance);

  if (ground_fluents) {
    DRAVO_LOG(LogLevel::DEBUG) << "--> Ground the top-level fluents and constants";
    // Fluents and constants are ground before any substitution, since the substituter's lookups
    // read the tables these calls fill.
    ground_fluents_of_input(run);
    ground_constants_of_input(run);
  } else {
    DRAVO_LOG(LogLevel::DEBUG) << "--> Re-introduce the top-level fluents and constants";
    for (const auto& [name, fluent] : input->fluents) run.fluents.push_back(fluent);
    for (const auto& [name, constant] : input->constants) run.constants.push_back(constant);
  }
  // The substituter is made even without ground_fluents, so metrics and statements take one path;
  // in that case it only rebuilds forall nodes.
  run.substituter = std::make_unique<FunApplySubstituter>(run.env, run.factory, fluent_groundings,
                                                          constant_groundings, ground_fluents);
  FunApplySubstituter& substitute = *run.substituter;

  DRAVO_LOG(LogLevel::DEBUG) << "--> Re-introduce the user types";
  for (const auto& [name, type] : input->user_types) run.user_types.push_back(type);

  for (const auto& metric : input->metrics) {
    switch (metric->kind) {
      case MINIMIZE_ACTION_COST:
        // Only one action-cost metric is accepted; its ground counterpart starts empty, gets one
        // cost per ground action, and is appended to the metrics after the actions are ground.
        if (run.lifted_costs) throw InternalError("Multiple MINIMIZE_ACTION_COST metrics");
        run.lifted_costs = std::static_pointer_cast<MinimizeActionCost>(metric);
        run.ground_costs = std::make_shared<MinimizeActionCost>();
        break;
      case MINIMIZE_EXPRESSION_ON_FINAL_VALUE: {
        auto& lifted = static_cast<MinimizeExpressionOnFinalValue&>(*metric);
        // The expression is rewritten so that it names ground fluents and constants instead of
        // lifted applications.
        run.metrics.push_back(
            std::make_shared<MinimizeExpressionOnFinalValue>(substitute(lifted.expression)));
        break;
      }
      case MAXIMIZE_EXPRESSION_ON_FINAL_VALUE: {
        auto& lifted = static_cast<MaximizeExpressionOnFinalValue&>(*metric);
        run.metrics.push_back(
            std::make_shared<MaximizeExpressionOnFinalValue>(substitute(lifted.expression)));
        break;
      }
      default:
        // Any other metric kind is passed through unchanged.
        run.metrics.push_back(metric);
    }
  }

  DRAVO_LOG(LogLevel::DEBUG) << "--> Ground the actions";
  if (prune_actions && prune_by_initial_state)
    run.static_facts = std::make_unique<StaticFacts>(run.factory, *input);
  for (const auto& [name, action] : input->actions) ground_action(run, action);
  if (run.ground_costs) run.metrics.push_back(run.ground_costs);

  DRAVO_LOG(LogLevel::DEBUG) << "--> Re-introduce all the expressions";
  reintroduce_statements(run);

  // When the input's expressions were not rewritten, the overload taking them directly is used
  // instead of run.statements.
  auto output = run.kept_statements != nullptr ? run.make_problem(run.models, *run.kept_statements)
                                               : run.make_problem(run.models);
  result = output;
  DRAVO_LOG(LogLevel::DEBUG) << "Grounding completed! (" << output->actions.size()
                             << " actions resulting)";
}

// Without ground fluents the substitution changes no node, and a problem's
// statements may be tens of thousands of initial values: they are kept as
// they are rather than walked.
void Grounder::reintroduce_statements(Run& run) const {
  if (!ground_fluents) {
    run.label_orderings.assign(input->labels_ordering.begin(), input->labels_ordering.end());
    if (leave_out_unread_atoms) {
      // The filtered list goes into run.statements, leaving kept_statements null, so
      // do_computation builds the problem from it.
      run.statements = without_unread_false_atoms(run.factory, input->expressions, run);
    } else {
      run.kept_statements = &input->expressions;
    }
    return;
  }
  FunApplySubstituter& substitute = *run.substituter;
  // Each statement is rewritten so that it refers to the ground fluents and constants.
  for (Node* statement : input->expressions) run.statements.push_back(substitute(statement));
  for (const auto& [first, second] : input->labels_ordering) {
    // Both ends of each ordering are rewritten in the same way as the statements, so they still
    // match the rewritten nodes.
    run.label_orderings.emplace_back(substitute(first), substitute(second));
  }
}

void Grounder::ground_fluents_of_input(Run& run) {
  std::vector<Node*> values;
  for (const auto& [name, fluent] : input->fluents) {
    ParameterCombinations combinations(run.domains, fluent->parameters(), name);
    // A fluent with no finite-domain parameter has nothing to enumerate and is kept lifted, so it
    // gets no entry in fluent_groundings.
    if (!combinations.has_finite_parameters()) {
      run.fluents.push_back(fluent);
      continue;
    }
    // The counter restarts for each fluent, so a fluent at with two combinations gets at_0 and
    // at_1 unless the input already declares those names.
    fluent_counter = 0;
    for (std::uint64_t k = 0; k < combinations.count(); ++k) {
      Parameters parameters;
      for (std::size_t i = 0; i < fluent->arity(); ++i) {
        // The ground fluent keeps only the parameters that are not finite-domain, as new parameter
        // objects in their original order.
        if (combinations.is_finite(i)) continue;
        const auto& lifted = fluent->parameters()[i];
        parameters.push_back(std::make_shared<ParameterImpl>(lifted->name(), lifted->type()));
      }
      auto ground = run.models.make_fluent(next_free_name(name, fluent_counter), fluent->type(), {},
                                           parameters);
      run.fluents.push_back(ground);
      // values holds one entry per finite-domain parameter, in parameter order, the same form that
      // split_arguments builds in the substituter.
      combinations.decode(k, values);
      fluent_groundings[{fluent, values}] = ground;
      // This entry maps the argument-less ground application to the lifted fluent applied to the
      // values, which map_back uses to lift post-conditions.
      lifted_expressions[run.factory.make_fluent_reference(ground, {})] =
          run.factory.make_fluent_reference(fluent, values);
    }
  }
}

void Grounder::ground_constants_of_input(Run& run) {
  std::vector<Node*> values;
  for (const auto& [name, constant] : input->constants) {
    if (!constant->has_parameters()) {
      // A constant without parameters needs no grounding and is kept as it is.
      run.constants.push_back(constant);
      continue;
    }
    for (const auto& parameter : constant->parameters()) {
      // Every parameter must be finite-domain, since each combination has to be enumerated to get
      // a value.
      if (!parameter->type()->is_finite_domain()) {
        throw InternalError(
            "Ground all not supported for Constant with infinite formal parameters!");
      }
    }
    ParameterCombinations combinations(run.domains, constant->parameters(), name);
    auto lifted_values = constant->value();
    constant_counter = 0;
    for (std::uint64_t k = 0; k < combinations.count(); ++k) {
      combinations.decode(k, values);
      // A missing value, whether the constant has none at all or none for this combination, yields
      // nullptr.
      Node* value = lifted_values ? lifted_values->assignment(values) : nullptr;
      std::shared_ptr<FunctionValueImpl> ground_value;
      if (value != nullptr) {
        ground_value = std::make_shared<FunctionValueImpl>(value);
      } else if (run.env.configuration.get_boolean_value("pddl")) {
        ground_value = std::make_shared<FunctionValueImpl>();
      } else {
        throw InternalError("Constants values are not fully defined!");
      }
      auto ground = run.models.make_constant(next_free_name(name, constant_counter),
                                             constant->type(), {}, {}, {{"", ground_value}});
      run.constants.push_back(ground);
      constant_groundings[{constant, values}] = ground;
    }
  }
}

}  // namespace dravo::model
