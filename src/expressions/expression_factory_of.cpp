// The one place where the expression graph reads the environment's members.

#include "core/environment.hpp"
#include "expressions/expression_walker.hpp"

namespace dravo::model {

ExpressionFactory& expression_factory_of(Environment& env) {
  return env.expression_factory;
}

}  // namespace dravo::model
