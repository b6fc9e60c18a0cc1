/*
 * Thin wrappers that hand an expression to the environment's type checker, or to a simplifier
 * built over that same environment.
 */
#include "parsers/checked_types.hpp"

#include "core/environment.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/type_checker.hpp"

namespace dravo {

std::shared_ptr<model::TypeBase> checked_type(Environment& env, Node* expression) {
  return env.type_checker(expression);
}

Node* simplified(Environment& env, Node* expression) {
  return model::ExpressionSimplifier(env)(expression);
}

}  // namespace dravo
