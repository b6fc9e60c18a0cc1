#pragma once

// Rejects an application of a constant that has no value: after the
// simplifier has replaced every constant application that has a value for its
// arguments, an application that is argument-less, or whose arguments are all
// constants or objects, has none. The failure is UndefinedConstantError
// "No value for constant " and the application. Applications with a
// non-constant argument (a parameter, a fluent) pass unchanged, as does every
// other node.

#include "expressions/expression_identity.hpp"
#include "expressions/node_kinds.hpp"

namespace dravo::model {

class ConstantChecker : public ExpressionIdentity {
 public:
  explicit ConstantChecker(Environment& env) : ExpressionIdentity(env) {}

  Node* walk_constant_reference(Node* e) const override;
  // Whether the walk may change or refuse an expression that holds these
  // node kinds (NodeKinds bits) and has been simplified; where not, it gives
  // the expression back as it is.
  static bool may_change(NodeKinds::KindSet kinds) {
    // A forall is made anew, whatever its parts.
    return (kinds & (NodeKinds::bit(CONSTANT_REFERENCE) | NodeKinds::bit(FORALL))) != 0;
  }
};

}  // namespace dravo::model
