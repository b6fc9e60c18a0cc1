// The expression pass: binds the names of every statement, action body, cost
// and metric of the type pass's problem, checks that each statement is
// Boolean or void, and derives the label orderings.

#include <map>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "parsers/checked_types.hpp"
#include "parsers/initialisation_scan.hpp"
#include "parsers/name_resolver_substituter.hpp"

namespace dravo {

using namespace resolution;

namespace {

// Returns null when no action-cost metric is present. A second such metric throws, as it does in
// the type pass, so at most one cost table is rebuilt.
std::shared_ptr<model::MinimizeActionCost> find_cost_metric(
    const model::ProblemInstanceImpl& problem) {
  std::shared_ptr<model::MinimizeActionCost> found;
  for (const auto& metric : problem.metrics) {
    if (metric->kind != model::MINIMIZE_ACTION_COST) continue;
    if (found) throw InternalError("Multiple MINIMIZE_ACTION_COST metrics");
    found = std::static_pointer_cast<model::MinimizeActionCost>(metric);
  }
  return found;
}

}  // namespace

// Boolean is recognised by pointer identity with the type made at construction. Any other non-void
// type, such as an integer sum, is rejected with its reference name; checked_type itself throws
// for an ill-typed statement.
void NameResolver::check_statement(Node* statement) const {
  auto type = checked_type(env_, statement);
  if (type == boolean_type_ || type->is_void()) return;
  throw TypeCheckingError("The expression '")
      << print_expression(statement) << "' should be boolean or void, but it is "
      << type->reference_name();
}

// The initialisation scan runs first. Top-level fluents, initialised constants and objects then go
// into one substitution map, each user type and action is resolved against it, the remaining
// statements and the metrics are rewritten, and a new problem is built.
std::shared_ptr<model::ProblemInstanceImpl> NameResolver::resolve_expressions(
    std::shared_ptr<model::ProblemInstanceImpl> problem) const {
  auto& ef = env_.expression_factory;
  TypeTable table;
  InitialisationScan scan;
  // Besides splitting the statements, the scan fills table with the problem's user types, which
  // the substituters below use to bind type names.
  scan_initialisations(*problem, table, scan);

  SubstitutionMap map;
  SubstitutionScopeChanges top_level;
  // Top-level names are entered through add_subs but never passed to leave_scope; the map is local
  // to this call.
  auto enter = [&](const std::string& name, Node* value) {
    add_subs(map, top_level.saved, top_level.added, ef.make_unresolved_symbol(name, {}), value);
  };
  std::vector<std::shared_ptr<model::FluentImpl>> fluents;
  for (const auto& [name, fluent] : problem->fluents) {
    fluents.push_back(fluent);
    enter(name, ef.make_fluent_reference(fluent, {}));
  }
  std::vector<std::shared_ptr<model::ConstantImpl>> constants;
  for (const auto& [name, constant] : problem->constants) {
    // Each top-level constant is swapped for its rebuilt, initialised version, so statements refer
    // to the constant that has values. A constant no statement initialised has no entry and raises
    // InternalError.
    auto initialised = scan.replacements.find(constant);
    if (initialised == scan.replacements.end()) {
      throw InternalError("Found an uninitialized constant: ") << name;
    }
    constants.push_back(initialised->second);
    enter(name, ef.make_constant_reference(initialised->second, {}));
  }
  std::vector<std::shared_ptr<model::InstanceImpl>> instances;
  for (const auto& [name, instance] : problem->instances_by_name) {
    instances.push_back(instance);
    enter(name, ef.make_instance_reference(instance));
  }

  auto cost_metric = find_cost_metric(*problem);
  CostTable new_costs;
  std::vector<std::shared_ptr<model::UserTypeImpl>> user_types;
  // User types are resolved in place through their own resolve_action calls, so the same type
  // objects are handed to the new problem.
  for (const auto& [name, type] : problem->user_types) {
    user_types.push_back(type);
    resolve_expressions(type, map, table, cost_metric, new_costs);
  }
  std::vector<std::shared_ptr<model::ActionImpl>> actions;
  for (const auto& [name, action] : problem->actions) {
    actions.push_back(resolve_expressions(action, map, table, cost_metric, new_costs));
  }

  NameResolverExpressionSubstituter substituter(env_, map, table);
  std::vector<Node*> statements;
  std::map<std::string, Node*> labels;
  // Only statements that the scan took neither as initialisations nor as label orderings reach
  // this loop, and they arrive in scan order.
  for (Node* statement : scan.statements) {
    Node* resolved = substituter(statement);
    substituter.clear_memoization();  // statements are rewritten one by one
    check_statement(resolved);
    statements.push_back(resolved);
    // A temporal statement whose interval is a labelled contains is recorded under its label. A
    // later statement with the same label replaces the earlier one.
    if (ef.is_temporal_expression(resolved) && ef.is_contains(resolved->children[0])) {
      const auto& label = ef.get_label_from_contains(resolved->children[0]);
      if (!label.empty()) labels[label] = resolved;
    }
  }
  std::vector<std::pair<Node*, Node*>> orderings;
  for (Node* ordering : scan.orderings) {
    // Each ordering start(l1) < start(l2) becomes the pair of statements labelled l1 and l2.
    // labels.at throws std::out_of_range for a label no statement defined.
    orderings.emplace_back(labels.at(ef.get_name_from_label_reference(ordering->children[0])),
                           labels.at(ef.get_name_from_label_reference(ordering->children[1])));
  }

  std::vector<std::shared_ptr<model::PlanQualityMetric>> metrics;
  for (const auto& metric : problem->metrics) {
    // Makespan metrics are kept as they are. The action-cost metric is replaced by one keyed by
    // the rebuilt actions. Expression metrics get their objective bound and type-checked; the
    // resulting type is discarded, so only an ill-typed objective throws.
    switch (metric->kind) {
      case model::MINIMIZE_MAKESPAN:
        metrics.push_back(metric);
        break;
      case model::MINIMIZE_ACTION_COST: {
        auto rebuilt = std::make_shared<model::MinimizeActionCost>();
        rebuilt->costs = new_costs;
        metrics.push_back(rebuilt);
        break;
      }
      case model::MINIMIZE_EXPRESSION_ON_FINAL_VALUE: {
        auto& old = static_cast<const model::MinimizeExpressionOnFinalValue&>(*metric);
        Node* objective = substituter(old.expression);
        checked_type(env_, objective);
        metrics.push_back(std::make_shared<model::MinimizeExpressionOnFinalValue>(objective));
        break;
      }
      case model::MAXIMIZE_EXPRESSION_ON_FINAL_VALUE: {
        auto& old = static_cast<const model::MaximizeExpressionOnFinalValue&>(*metric);
        Node* objective = substituter(old.expression);
        checked_type(env_, objective);
        metrics.push_back(std::make_shared<model::MaximizeExpressionOnFinalValue>(objective));
        break;
      }
    }
  }

  return env_.model_factory->make_problem_instance(actions, fluents, constants, instances,
                                                   user_types, statements, orderings, metrics);
}

// The type's fluents and constants are visible to its nested types and actions during the walk,
// and leave_scope then restores any outer binding they shadowed. Nested types are resolved before
// the type's own actions, and their table entries are not removed afterwards.
void NameResolver::resolve_expressions(std::shared_ptr<model::UserTypeImpl> type,
                                       SubstitutionMap& map, TypeTable& table,
                                       std::shared_ptr<model::MinimizeActionCost> cost_metric,
                                       CostTable& new_costs) const {
  auto& ef = env_.expression_factory;
  SubstitutionScopeChanges scope;
  for (const auto& [name, fluent] : type->fluents) {
    add_subs(map, scope.saved, scope.added, ef.make_unresolved_symbol(name, {}),
             ef.make_fluent_reference(fluent, {}));
  }
  for (const auto& [name, constant] : type->constants) {
    add_subs(map, scope.saved, scope.added, ef.make_unresolved_symbol(name, {}),
             ef.make_constant_reference(constant, {}));
  }
  for (const auto& [name, nested] : type->user_types) {
    table[name] = nested;
    resolve_expressions(nested, map, table, cost_metric, new_costs);
  }
  std::vector<std::shared_ptr<model::ActionImpl>> actions;
  for (const auto& [name, action] : type->actions) actions.push_back(action);
  // The actions are copied first because resolve_action replaces entries in the map being walked.
  for (const auto& action : actions) {
    type->resolve_action(resolve_expressions(action, map, table, cost_metric, new_costs));
  }
  leave_scope(map, scope);
}

// Parameters shadow outer names for the duration of the body. The substituter is not cleared
// between statements, so its memo is shared across the whole body. A constant assignment found
// after binding is rejected.
std::shared_ptr<model::ActionImpl> NameResolver::resolve_expressions(
    std::shared_ptr<model::ActionImpl> action, SubstitutionMap& map, TypeTable& table,
    std::shared_ptr<model::MinimizeActionCost> cost_metric, CostTable& new_costs) const {
  auto& ef = env_.expression_factory;
  SubstitutionScopeChanges scope;
  for (const auto& parameter : action->parameters()) {
    add_subs(map, scope.saved, scope.added, ef.make_unresolved_symbol(parameter->name(), {}),
             ef.make_parameter_reference(parameter));
  }
  NameResolverExpressionSubstituter substituter(env_, map, table);
  std::vector<Node*> statements;
  for (Node* statement : action->expressions) {
    Node* resolved = substituter(statement);
    if (get_constant_assign(ef, resolved).constant) {
      throw InternalError("It is allowed to assign a value to a ")
          << "constant only in the top level scope";
    }
    check_statement(resolved);
    statements.push_back(resolved);
  }
  // The rebuilt action keeps the type-pass parameters, so the parameter references made above stay
  // valid in its statements.
  auto rebuilt = env_.model_factory->make_action(
      action->name(), action->path(), action->is_process(), action->parameters(), statements, {});
  if (cost_metric) {
    // The cost is looked up under the type-pass action and stored under the rebuilt one, with the
    // cost expression bound in this action's parameter scope.
    auto cost = cost_metric->costs.find(action);
    if (cost == cost_metric->costs.end()) {
      throw InternalError("The following action does not have a cost: ") << action->name();
    }
    new_costs.emplace(rebuilt, substituter(cost->second));
  }
  leave_scope(map, scope);
  return rebuilt;
}

}  // namespace dravo
