/*
 * Implements the statement-kind query and the printing of an expression scope.
 */
#include "model/expression_scope.hpp"

#include <ostream>

#include "core/environment.hpp"
#include "expressions/node.hpp"
#include "expressions/print_expression.hpp"

namespace dravo::model {

ExpressionScope::ExpressionScope(Environment& env) : EnvObject(env) {}

ExpressionScope::~ExpressionScope() = default;

bool ExpressionScope::has_statement_with(std::int32_t kind) const {
  // A kind outside the node type range answers false instead of shifting by an out-of-range
  // amount.
  if (kind < 0 || static_cast<std::uint32_t>(kind) >= NODE_TYPE_COUNT) return false;
  // kinds yields a bit mask in which bit k is set when some statement holds a node of kind k.
  return (expressions.kinds(env_.node_kinds) >> kind) & 1U;
}

void write_statements(std::ostream& out, const ExpressionScope& scope) {
  for (Node* statement : scope.expressions) {
    out << print_expression{statement} << ";\n";
  }
}

std::ostream& operator<<(std::ostream& out, const std::shared_ptr<ExpressionScope>& scope) {
  write_statements(out, *scope);
  return out;
}

}  // namespace dravo::model
