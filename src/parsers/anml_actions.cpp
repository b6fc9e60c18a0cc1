/*
 * These functions do the grammar's actions on the reader's problem under construction.
 * Declarations go into the problem and their initial values become assignment expressions. Block
 * and label forms are rebuilt as qualified expressions. Annotations become metrics, or entries in
 * the reader's cost table. That table is keyed by action and is read only after the parse, when
 * AnmlParser::add_cost_metric builds the action-cost metric from it and from the default cost set
 * here.
 */
#include "parsers/anml_actions.hpp"

#include <memory>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "parsers/anml_parser.hpp"
#include "parsers/parse_arena.hpp"

namespace dravo::anml {

TypePtr bounded_integer_type(AnmlParser& reader, Node* lower, Node* upper) {
  const integer& low = reader.expressions().get_integer_constant(lower);
  const integer& high = reader.expressions().get_integer_constant(upper);
  return reader.models().make_integer_type(low, high);
}

TypePtr bounded_rational_type(AnmlParser& reader, Node* lower, Node* upper) {
  const rational& low = reader.expressions().get_rational_constant(lower);
  const rational& high = reader.expressions().get_rational_constant(upper);
  return reader.models().make_rational_type(low, high);
}

std::shared_ptr<model::ParameterImpl> new_parameter(const std::string& name, const TypePtr& type) {
  return std::make_shared<model::ParameterImpl>(name, type);
}

void add_initial_fluent_value(AnmlParser& reader, const FluentPtr& fluent, Node* value) {
  auto& ef = reader.expressions();
  // The fluent is declared before its assignment is added, because the assignment names it only
  // through an unresolved symbol that the name resolver later matches by name.
  reader.result()->add_fluent(fluent);
  // A point interval on the start anchor gives the `[start]` qualifier.
  Node* at_start = ef.make_point_interval(ef.make_start_anchor());
  Node* assignment = ef.make_assign(ef.make_unresolved_symbol(fluent->name(), {}), value);
  reader.result()->add_expression(ef.make_temporal_expression(at_start, assignment));
}

void add_constant_initialisation(AnmlParser& reader, const ConstantPtr& constant, Node* value) {
  auto& ef = reader.expressions();
  reader.result()->add_constant(constant);
  // There is no temporal wrapper here, unlike the fluent case.
  reader.result()->add_expression(
      ef.make_assign(ef.make_unresolved_symbol(constant->name(), {}), value));
}

void add_statements(AnmlParser& reader, const NodeList& statements) {
  for (Node* statement : statements) reader.result()->add_expression(statement);
}

void prepend_expressions(StatementList& body, const NodeList& block) {
  // Walking the block backwards while pushing to the front keeps the block's order: with block [a,
  // b] and body [x], b is pushed and then a, giving [a, b, x].
  for (auto statement = block.rbegin(); statement != block.rend(); ++statement) {
    body.push_front({.expression = *statement});
  }
}

NodeList* qualify_block(AnmlParser& reader, Node* interval, const NodeList& body) {
  auto* statements = reader.values().make<NodeList>();
  // Every statement shares the same interval node. A body [e1, e2, e3] yields [interval e3,
  // interval e2, interval e1].
  for (auto e = body.rbegin(); e != body.rend(); ++e) {
    statements->push_back(reader.expressions().make_temporal_expression(interval, *e));
  }
  return statements;
}

Node* label_qualifier(AnmlParser& reader, Node* interval, const std::string& name) {
  auto& ef = reader.expressions();
  // handle_error never returns, so the rest of this function runs only for a contains interval.
  if (!ef.is_contains(interval)) {
    reader.handle_error("The label '" + name + "' must follow a 'contains' qualifier");
  }
  // A contains interval may have one child or two; a missing second one is passed on as nullptr.
  Node* second = interval->n > 1 ? interval->children[1] : nullptr;
  return ef.make_contains(interval->children[0], second, name);
}

Node* make_xor(AnmlParser& reader, Node* a, Node* b) {
  auto& ef = reader.expressions();
  // The nodes a and b are each shared by two subtrees. With a and b both true, the `or` is true
  // and the inner `and` is true, so the `not` is false and the result is false.
  return ef.make_and(ef.make_or(a, b), ef.make_not(ef.make_and(a, b)));
}

namespace {

// Keeps the statements in list order and drops everything but the expression of each.
std::vector<Node*> body_expressions(const StatementList& body) {
  std::vector<Node*> expressions;
  expressions.reserve(body.size());
  for (const auto& statement : body) expressions.push_back(statement.expression);
  return expressions;
}

}  // namespace

Node* make_forall(AnmlParser& reader, const ParameterList& parameters, const StatementList& body) {
  return reader.expressions().make_forall(in_order(&parameters), body_expressions(body));
}

InstanceList* make_instances(AnmlParser& reader, const TypePtr& type, const NameList& names) {
  // dynamic_pointer_cast yields null for any type that is not a UserTypeImpl. In that case
  // handle_error throws, so a null user_type is never used below.
  auto user_type = std::dynamic_pointer_cast<model::UserTypeImpl>(type);
  if (!user_type) {
    reader.handle_error("Expected a user type for the objects, got '" + type->reference_name() +
                        "'");
  }
  auto* instances = reader.values().make<InstanceList>();
  for (const auto& name : names)
    instances->push_back(reader.models().make_instance(name, user_type));
  return instances;
}

ActionPtr make_action(AnmlParser& reader, const std::string& name, bool is_process,
                      const ParameterList& parameters, const StatementList& body) {
  return reader.models().make_action(name, {}, is_process, in_order(&parameters),
                                     body_expressions(body), {});
}

void apply_problem_annotation(AnmlParser& reader, const AnnotationList& annotation) {
  const auto count = annotation.size();
  // A metric annotation has two or three items, the first two strings, and the first is "metric".
  // For example, ("metric", "minimize-makespan") has two.
  bool is_metric = (count == 2 || count == 3) && annotation[0].is_string &&
                   annotation[1].is_string && annotation[0].text == "metric";
  if (!is_metric) {
    // This is only a warning, so the parse goes on and the annotation is dropped.
    reader.environment().warning_manager.warn("Unsupported annotation found.");
    return;
  }
  const std::string& metric = annotation[1].text;
  auto problem = reader.result();
  // Each metric name is accepted only with its own item count. An unknown name, or a known one
  // with the wrong count, matches no branch and is ignored without a warning.
  if (metric == "minimize-makespan" && count == 2) {
    problem->add_metric(std::make_shared<model::MinimizeMakespan>());
  } else if (metric == "minimize-action-cost" && count == 3) {
    // No metric is added yet. The flag makes add_cost_metric build one after the parse, once every
    // action and cost annotation is known.
    reader.do_minimize_cost();
    if (annotation[2].is_string) {
      reader.handle_error("Expected expression as default value for 'minimize-action-cost' metric");
    }
    // This default is given only to actions left without a cost entry by the end of the parse.
    reader.set_default_cost(annotation[2].expression);
  } else if (metric == "minimize" && count == 3) {
    if (annotation[2].is_string)
      reader.handle_error("Expected expression as minimization objective");
    problem->add_metric(
        std::make_shared<model::MinimizeExpressionOnFinalValue>(annotation[2].expression));
  } else if (metric == "maximize" && count == 3) {
    if (annotation[2].is_string)
      reader.handle_error("Expected expression as maximization objective");
    problem->add_metric(
        std::make_shared<model::MaximizeExpressionOnFinalValue>(annotation[2].expression));
  }
}

void apply_action_annotation(AnmlParser& reader, const ActionPtr& action,
                             const AnnotationList& annotation) {
  // Any other action annotation shape is ignored.
  if (annotation.size() != 2 || !annotation[0].is_string || annotation[0].text != "cost") return;
  if (annotation[1].is_string) {
    reader.handle_error("Expected expression as const of an action in annotation!");
  }
  // A later cost annotation on the same action replaces an earlier one. adopt_kept_action_costs
  // re-keys these entries when a kept type's actions replace the parsed ones.
  reader.costs()[action] = annotation[1].expression;
}

}  // namespace dravo::anml
