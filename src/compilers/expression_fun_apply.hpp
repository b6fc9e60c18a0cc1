#pragma once

// The applications inside an expression, at any depth: every fluent
// reference, and every constant reference with at least one argument.
//
//   f(g(x) + 1)   ->  {f(g(x) + 1), g(x)}
//   c(g(x))       ->  {c(g(x)), g(x)}     (c a constant)
//   c             ->  {}                  (a constant without arguments)
//
// Every other node behaves as in ExpressionFreeVars: the union of what its
// children yield.

#include "expressions/expression_free_vars.hpp"

namespace dravo::model {

class ExpressionFunApply : public ExpressionFreeVars {
 public:
  explicit ExpressionFunApply(Environment& env) : ExpressionFreeVars(env) {}

  NodeSet walk_fluent_reference(Node* e) const override;
  NodeSet walk_constant_reference(Node* e) const override;
};

}  // namespace dravo::model
