#include "model/expression_scope.hpp"

#include <ostream>

#include "expressions/node.hpp"
#include "expressions/print_expression.hpp"

namespace dravo::model {

bool ExpressionLt::operator()(const Node* a, const Node* b) const {
  // Null sorts first; it never occurs in a well-formed scope.
  if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
  return a->id < b->id;
}

ExpressionScope::ExpressionScope(Environment& env) : EnvObject(env) {}

ExpressionScope::~ExpressionScope() = default;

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
