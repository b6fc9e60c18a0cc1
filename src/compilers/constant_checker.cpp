/*
 * Walks simplified expressions and rejects any constant application still left without a value,
 * unless some argument is neither a constant nor an object.
 */
#include "compilers/constant_checker.hpp"

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/constant.hpp"

namespace dravo::model {

Node* ConstantChecker::walk_constant_reference(Node* e) const {
  ExpressionFactory& f = factory();
  if (f.get_constant_from_reference(e)->has_parameters()) {
    for (std::uint64_t i = 0; i < e->n; ++i) {
      Node* argument = e->children[i];
      // One argument that is neither a constant nor an object lets the application pass;
      // argument-less constants always reach the throw.
      if (!f.is_constant(argument) && !f.is_instance_reference(argument)) return e;
    }
  }
  throw UndefinedConstantError("No value for constant ") << print_expression(e);
}

}  // namespace dravo::model
