#pragma once

// Rejects an application of a constant that has no value: after the
// simplifier has replaced every constant application that has a value for its
// arguments, an application that is argument-less, or whose arguments are all
// constants or objects, has none. The failure is UndefinedConstantError
// "No value for constant " and the application. Applications with a
// non-constant argument (a parameter, a fluent) pass unchanged, as does every
// other node.

#include "expressions/expression_identity.hpp"

namespace dravo::model {

class ConstantChecker : public ExpressionIdentity {
 public:
  explicit ConstantChecker(Environment& env) : ExpressionIdentity(env) {}

  Node* walk_constant_reference(Node* e) const override;
};

}  // namespace dravo::model
