/*
 * Compiles set-typed constants and fluents into Boolean ones with an extra leading element
 * parameter, then rewrites every action, statement, label ordering and metric through an
 * ExpressionSetCompiler built on the replacement maps. A Run holds the state of one computation:
 * factories, simplifier, the two maps, the split action cost and the output contents.
 * do_computation fixes the order: constants and fluents are replaced before the set compiler is
 * made from their maps, and actions are compiled before the metrics because compile_actions fills
 * the action-cost metric.
 */
#include "compilers/set_compiler.hpp"

#include "compilers/action_costs.hpp"
#include "compilers/problem_contents.hpp"
#include "compilers/set_expression_compiler.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/problem_instance.hpp"
#include "model/set.hpp"

namespace dravo::model {

struct SetCompiler::Run {
  explicit Run(Environment& env)
      : env(env), factory(env.expression_factory), models(*env.model_factory), simplifier(env) {}

  // The expression without sets, simplified.
  Node* rewrite(Node* e) const { return simplifier((*sets)(e).expr); }

  // A rewritten statement; a conjunction of assignments (a set assignment)
  // becomes one statement per assignment, under the statement's qualifier.
  void split(Node* statement, std::vector<Node*>& out) const {
    // A temporal statement is taken apart into its qualifier (child 0) and body (child 1) so that
    // each split piece can be wrapped again.
    Node* qualifier = nullptr;
    Node* core = statement;
    if (factory.is_temporal_expression(statement)) {
      qualifier = statement->children[0];
      core = statement->children[1];
    }
    // Only a non-empty conjunction whose first child is an assignment is split: qualifier t over
    // (and (assign a) (assign b)) becomes t over each assignment; anything else is kept whole.
    if (!factory.is_and(core) || core->n == 0 || !factory.is_assign(core->children[0])) {
      out.push_back(statement);
      return;
    }
    for (std::uint64_t i = 0; i < core->n; ++i) {
      out.push_back(qualifier ? factory.make_temporal_expression(qualifier, core->children[i])
                              : core->children[i]);
    }
  }

  Environment& env;
  ExpressionFactory& factory;
  ModelFactory& models;
  ExpressionSimplifier simplifier;
  FluentReplacements fluents_map;
  ConstantReplacements constants_map;
  // Made only after both maps are filled; rewrite dereferences it, so it cannot be called before
  // then.
  std::unique_ptr<ExpressionSetCompiler> sets;
  SplitMetrics metrics;
  std::shared_ptr<MinimizeActionCost> costs;
  ProblemContents output;
};

namespace {

Parameters renewed(const Parameters& parameters) {
  Parameters copies;
  for (const auto& p : parameters) {
    // Fresh parameter objects with the same names and types, not shared with the input's
    // declarations.
    copies.push_back(std::make_shared<ParameterImpl>(p->name(), p->type()));
  }
  return copies;
}

std::shared_ptr<TypeBase> element_type(const std::shared_ptr<TypeBase>& type) {
  // Unchecked downcast; both callers reach it only for types whose is_set() holds.
  return std::static_pointer_cast<SetTypeBase>(type)->type();
}

}  // namespace

SetCompiler::~SetCompiler() = default;

void SetCompiler::replace_constants(Run& run) {
  for (const auto& [name, constant] : input->constants) {
    if (!constant->type()->is_set()) {
      run.output.constants.push_back(constant);
      continue;
    }
    const auto& written = *constant->all_values().at("");
    // False by default: a tuple is a member only where an assignment below makes it true.
    auto value = std::make_shared<FunctionValueImpl>(run.factory.make_boolean_constant(false));
    for (const auto& [arguments, set] : written.assignments()) {
      for (std::uint64_t i = 0; i < set->n; ++i) {
        std::vector<Node*> tuple{set->children[i]};
        // The member goes first, then the arguments it was written for: set {x, y} at (o) makes
        // (x, o) and (y, o) true.
        tuple.insert(tuple.end(), arguments.begin(), arguments.end());
        value->add_assignment(tuple, run.factory.make_boolean_constant(true));
      }
    }
    // The element parameter leads, then copies of the constant's own parameters, matching the
    // tuple order above.
    Parameters parameters{std::make_shared<ParameterImpl>("st", element_type(constant->type()))};
    for (const auto& p : renewed(constant->parameters())) parameters.push_back(p);
    auto replacement = run.models.make_constant(name, run.models.make_boolean_type(), {},
                                                parameters, {{"", value}});
    run.constants_map[constant] = replacement;
    run.output.constants.push_back(replacement);
  }
}

void SetCompiler::replace_fluents(Run& run) {
  for (const auto& [name, fluent] : input->fluents) {
    if (!fluent->type()->is_set()) {
      run.output.fluents.push_back(fluent);
      continue;
    }
    auto element = element_type(fluent->type());
    // An element type must be a finite domain to serve as an extra parameter of the Boolean
    // fluent.
    if (!element->is_finite_domain()) {
      throw InternalError("Infinite sets are not supported: ") << fluent->type();
    }
    Parameters parameters{std::make_shared<ParameterImpl>("_st", element)};
    for (const auto& p : renewed(fluent->parameters())) parameters.push_back(p);
    auto replacement = run.models.make_fluent(name, run.models.make_boolean_type(), {}, parameters);
    run.fluents_map[fluent] = replacement;
    new_to_old_fluents[replacement] = fluent;
    run.output.fluents.push_back(replacement);
  }
}

// The rewritten statements and costs refer to the new action's own
// parameters, so the output stays sound for inputs that are not ground.
void SetCompiler::compile_actions(Run& run) {
  for (const auto& [name, action] : input->actions) {
    // Simulated effects are not rewritten, so an action with any of them stops the whole
    // compilation.
    if (!action->simulated_effects().empty()) {
      throw InternalError("Set compiler cannot be applied to problem with simulated effects");
    }
    Parameters parameters = renewed(action->parameters());
    ExpressionSubstituter::NodeMap own;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      // References to each input parameter are mapped to references to its renewed copy.
      own[run.factory.make_parameter_reference(action->parameters()[i])] =
          run.factory.make_parameter_reference(parameters[i]);
    }
    ExpressionSubstituter to_own(run.env, own, {});
    std::vector<Node*> body;
    // Sets are removed first, then parameters renamed, then split may turn one set assignment into
    // several statements.
    for (Node* statement : action->expressions) run.split(to_own(run.rewrite(statement)), body);
    auto compiled = run.models.make_action(name, {}, action->is_process(), parameters, body, {});
    new_to_old[compiled] = action;
    old_to_new[action] = compiled;
    run.output.actions.push_back(compiled);
    if (run.costs) {
      // The cost is rewritten and renamed like the body, so it refers to the compiled action's
      // parameters.
      run.costs->add_cost(compiled, to_own(run.rewrite(cost_of(*run.metrics.action_cost, action))));
    }
  }
}

void SetCompiler::do_computation() {
  Run run(input->environment());
  for (const auto& [name, object] : input->instances_by_name)
    run.output.instances.push_back(object);
  for (const auto& [name, type] : input->user_types) run.output.user_types.push_back(type);
  replace_constants(run);
  replace_fluents(run);
  // An action-cost metric is separated out; costs exists only then, and both compile_actions and
  // the metric loop below read it.
  run.metrics = split_action_cost(input->metrics);
  if (run.metrics.action_cost) run.costs = std::make_shared<MinimizeActionCost>();

  run.sets = std::make_unique<ExpressionSetCompiler>(run.env, run.fluents_map, run.constants_map,
                                                     input->instances_by_name);
  compile_actions(run);
  for (Node* statement : input->expressions)
    run.split(run.rewrite(statement), run.output.statements);
  for (const auto& [first, second] : input->labels_ordering) {
    run.output.label_orderings.emplace_back(run.rewrite(first), run.rewrite(second));
  }
  for (const auto& metric : input->metrics) {
    switch (metric->kind) {
      case MINIMIZE_ACTION_COST:
        // The input's action-cost metric is replaced by the one holding the compiled actions'
        // costs.
        run.output.metrics.push_back(run.costs);
        break;
      case MINIMIZE_EXPRESSION_ON_FINAL_VALUE:
        run.output.metrics.push_back(std::make_shared<MinimizeExpressionOnFinalValue>(
            run.rewrite(static_cast<MinimizeExpressionOnFinalValue&>(*metric).expression)));
        break;
      case MAXIMIZE_EXPRESSION_ON_FINAL_VALUE:
        run.output.metrics.push_back(std::make_shared<MaximizeExpressionOnFinalValue>(
            run.rewrite(static_cast<MaximizeExpressionOnFinalValue&>(*metric).expression)));
        break;
      default:
        // Metric kinds without an expression to rewrite are carried over unchanged.
        run.output.metrics.push_back(metric);
    }
  }
  result = run.output.make_problem(run.models);
}

}  // namespace dravo::model
