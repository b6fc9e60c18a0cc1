#pragma once

// Constant folding on top of the identity rebuild, bottom-up: connectives
// with truth-value operands, comparisons and arithmetic on numbers, square
// roots of numbers, equalities of known sets, and constant applications
// whose value the constant's function value gives. Everything else is rebuilt
// from its simplified children.
//
//   1 + x + 2      ->  (x + 3)          (the constant term comes last)
//   div(7, 2)      ->  3                div(7, 2.0) -> 7/2
//   imply(x, false) -> (not x)
//
// Only constants fold: algebraic identities (x - x, x * 0, not(not(x))) stay.
// Numbers of the other kind where one is needed (a truth value in a sum)
// fail with the factory's "An integer constant was expected"; division by
// zero fails with the number types' own errors.
//
// The search-state evaluators derive from this walker and override the walk
// operations of references, whose values these rules then fold.

#include "expressions/expression_identity.hpp"

namespace dravo {
class rational;
}

namespace dravo::model {

class ExpressionSimplifier : public ExpressionIdentity {
 public:
  explicit ExpressionSimplifier(Environment& env) : ExpressionIdentity(env) {}

  Node* walk_and(Node* e) const override;
  Node* walk_or(Node* e) const override;
  Node* walk_not(Node* e) const override;
  Node* walk_imply(Node* e) const override;
  Node* walk_iff(Node* e) const override;
  Node* walk_equals(Node* e) const override;
  Node* walk_lt(Node* e) const override;
  Node* walk_le(Node* e) const override;
  Node* walk_gt(Node* e) const override;
  Node* walk_ge(Node* e) const override;
  Node* walk_times(Node* e) const override;
  Node* walk_plus(Node* e) const override;
  Node* walk_div(Node* e) const override;
  Node* walk_minus(Node* e) const override;
  Node* walk_sqrt(Node* e) const override;
  Node* walk_constant_reference(Node* e) const override;

 private:
  // AND when `absorbing` is false, OR when it is true.
  Node* fold_connective(Node* e, bool absorbing) const;
  // The value of a number constant as a rational.
  rational number_value(Node* constant) const;
  // Equality of two distinct constant nodes.
  Node* fold_constant_equality(Node* a, Node* b) const;
};

}  // namespace dravo::model
