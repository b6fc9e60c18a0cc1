#pragma once

// A set of statement expressions: the body of an action or the top-level
// statements of a problem. Statements are ordered by node id, that is in the
// order their nodes were first created, not the order they were added.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "core/env_object.hpp"
#include "model/statement_set.hpp"

namespace dravo::model {

class ExpressionScope : public virtual EnvObject {
 public:
  explicit ExpressionScope(Environment& env);
  virtual ~ExpressionScope();

  // A node already present is ignored; nothing is validated here.
  void add_expression(Node* expression) { expressions.insert(expression); }
  void add_expressions(const std::vector<Node*>& statements) { expressions.insert(statements); }
  void add_expressions_of(const StatementSet& statements) { expressions.insert(statements); }

  // Whether some statement holds a node of `kind` (a NodeType). The kinds
  // present are kept with the statements, so asking again costs only the
  // statements added since.
  bool has_statement_with(std::int32_t kind) const;

  StatementSet expressions;
};

// Each statement in order, followed by ";" and a newline.
std::ostream& operator<<(std::ostream& out, const std::shared_ptr<ExpressionScope>& scope);
void write_statements(std::ostream& out, const ExpressionScope& scope);

}  // namespace dravo::model
