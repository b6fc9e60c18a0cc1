/*
 * Walks ground expressions to values. Fluent applications are looked up, either in a search state
 * through the fluent index or in a plain map. Constant applications take the constant's stored
 * assignment for their evaluated arguments. Arguments are the walker's memoised values of the
 * child nodes, and parameter references and unresolved symbols stop the walk with an
 * InternalError.
 */
#include "plans/expression_evaluator.hpp"

#include <memory>
#include <vector>

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/parameter.hpp"
#include "plans/check_domain.hpp"

namespace dravo {

namespace {

// The evaluated arguments of an application, each checked against the type of
// its parameter when `parameters` is given.
std::vector<Node*> evaluated_arguments(const model::ExpressionWalker<Node*>& walker,
                                       model::ExpressionFactory& factory, Node* application,
                                       const model::Parameters* parameters) {
  std::vector<Node*> arguments;
  arguments.reserve(application->n);
  // Each argument is the memoised value of the matching child, and the i-th one is checked against
  // the i-th parameter's type.
  for (std::uint64_t i = 0; i < application->n; ++i) {
    Node* argument = walker.memoized_value(application->children[i]);
    if (parameters != nullptr && !check_domain(factory, argument, parameters->at(i)->type())) {
      throw OutOfBoundsValue("");
    }
    arguments.push_back(argument);
  }
  return arguments;
}

Node* constant_value(const model::ExpressionWalker<Node*>& walker,
                     model::ExpressionFactory& factory, Node* application, bool check_arguments) {
  const auto constant = factory.get_constant_from_reference(application);
  const auto value = constant->value();
  if (!value) {
    throw InvalidParameterError("Found uninitialized constant in the model: ")
        << print_expression(application);
  }
  const std::vector<Node*> arguments = evaluated_arguments(
      walker, factory, application, check_arguments ? &constant->parameters() : nullptr);
  Node* result = value->assignment(arguments);
  // A constant whose value has no entry for these argument values gets the same error as one with
  // no value at all.
  if (result == nullptr) {
    throw InvalidParameterError("Found uninitialized constant in the model: ")
        << print_expression(application);
  }
  return result;
}

[[noreturn]] void refuse_unresolved_symbol() {
  throw InternalError("Found an unresolved symbol while planning!");
}

[[noreturn]] void refuse_parameter_reference() {
  throw InternalError("Found a parameter reference while FTP planning!");
}

}  // namespace

ExpressionEvaluator::ExpressionEvaluator(Environment& env, const FluentIndex& index,
                                         const SearchState& state)
    : ExpressionSimplifier(env), index_(index), state_(state) {}

Node* ExpressionEvaluator::walk_unresolved_symbol(Node*) const {
  refuse_unresolved_symbol();
}

Node* ExpressionEvaluator::walk_fluent_reference(Node* e) const {
  const auto fluent = factory().get_fluent_from_reference(e);
  // A fluent without parameters is looked up by its own reference node. One with parameters is
  // rebuilt from its evaluated arguments, so the state sees the ground application.
  if (!fluent->has_parameters()) return state_.value(index_, e);
  const std::vector<Node*> arguments =
      evaluated_arguments(*this, factory(), e, &fluent->parameters());
  return state_.value(index_, factory().make_fluent_reference(fluent, arguments));
}

Node* ExpressionEvaluator::walk_constant_reference(Node* e) const {
  return constant_value(*this, factory(), e, true);
}

Node* ExpressionEvaluator::walk_parameter_reference(Node*) const {
  refuse_parameter_reference();
}

ExpressionEvaluatorFromMap::ExpressionEvaluatorFromMap(Environment& env, const FluentValues& values)
    : ExpressionSimplifier(env), values_(values) {}

Node* ExpressionEvaluatorFromMap::walk_unresolved_symbol(Node*) const {
  refuse_unresolved_symbol();
}

Node* ExpressionEvaluatorFromMap::walk_fluent_reference(Node* e) const {
  const auto fluent = factory().get_fluent_from_reference(e);
  // The map is keyed by Node pointers, so the lookup finds only the very node the factory returns
  // for this ground application. Arguments are evaluated here but not checked against parameter
  // types.
  Node* ground = e;
  if (fluent->has_parameters()) {
    ground =
        factory().make_fluent_reference(fluent, evaluated_arguments(*this, factory(), e, nullptr));
  }
  const auto value = values_.find(ground);
  if (value == values_.end()) {
    throw InternalError("Found an unexpected fluent: ") << print_expression(ground);
  }
  return value->second;
}

Node* ExpressionEvaluatorFromMap::walk_constant_reference(Node* e) const {
  // Constants reached through a map of fluent values are evaluated without checking their
  // arguments against parameter types.
  return constant_value(*this, factory(), e, false);
}

Node* ExpressionEvaluatorFromMap::walk_parameter_reference(Node*) const {
  refuse_parameter_reference();
}

}  // namespace dravo
