#pragma once

// Evaluation of ground expressions against a search state: the simplifier
// with every ground fluent application replaced by its value and every
// constant application by the constant's value, so a ground condition walks to
// true or false and a numeric expression to a number constant.
//
// ExpressionEvaluator reads fluent values from a state through the fluent
// index and checks each argument of a fluent or constant application against
// its parameter's type (OutOfBoundsValue, with an empty message, when it lies
// outside). ExpressionEvaluatorFromMap reads them from a map of fluent values
// instead and checks no argument.
//
// Both hold their inputs by reference and memoise every node for their whole
// lifetime: build one per state (or clear_memoization before reusing it).
// Expressions must be ground and resolved: a parameter reference or an
// unresolved symbol is an InternalError.

#include <unordered_map>

#include "expressions/expression_simplifier.hpp"
#include "plans/search_state.hpp"

namespace dravo {

class ExpressionEvaluator : public model::ExpressionSimplifier {
 public:
  ExpressionEvaluator(Environment& env, const FluentIndex& index, const SearchState& state);

  Node* walk_unresolved_symbol(Node* e) const override;
  // The state's value of the ground application; the state's errors.
  Node* walk_fluent_reference(Node* e) const override;
  // The constant's value for the evaluated arguments; InvalidParameterError
  // "Found uninitialized constant in the model: " when it has none.
  Node* walk_constant_reference(Node* e) const override;
  Node* walk_parameter_reference(Node* e) const override;

 private:
  const FluentIndex& index_;
  const SearchState& state_;
};

class ExpressionEvaluatorFromMap : public model::ExpressionSimplifier {
 public:
  using FluentValues = std::unordered_map<Node*, Node*>;

  // `values` must hold every ground fluent application the evaluated
  // expressions reach; a missing one is an InternalError "Found an unexpected
  // fluent: ".
  ExpressionEvaluatorFromMap(Environment& env, const FluentValues& values);

  Node* walk_unresolved_symbol(Node* e) const override;
  Node* walk_fluent_reference(Node* e) const override;
  Node* walk_constant_reference(Node* e) const override;
  Node* walk_parameter_reference(Node* e) const override;

 private:
  const FluentValues& values_;
};

}  // namespace dravo
