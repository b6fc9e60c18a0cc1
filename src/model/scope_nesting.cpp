#include "model/scope_nesting.hpp"

#include "expressions/nesting_depth.hpp"
#include "model/action.hpp"
#include "model/expression_scope.hpp"
#include "model/type_scope.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

void check_nesting_depth(const ExpressionScope& scope) {
  NestingDepthCheck check;
  for (Node* statement : scope.expressions) check(statement);
}

void check_nesting_depth(const TypeScope& scope) {
  for (const auto& [name, action] : scope.actions) check_nesting_depth(*action);
  // User types nest a bounded number of levels (the readers refuse more).
  for (const auto& [name, type] : scope.user_types) check_nesting_depth(*type);
}

}  // namespace dravo::model
