#pragma once

// A set of statement expressions: the body of an action or the top-level
// statements of a problem. Statements are ordered by node id, that is in the
// order their nodes were first created, not the order they were added.

#include <iosfwd>
#include <memory>
#include <set>

#include "core/env_object.hpp"

namespace dravo {
struct Node;
}

namespace dravo::model {

struct ExpressionLt {
  bool operator()(const Node* a, const Node* b) const;
};

class ExpressionScope : public virtual EnvObject {
 public:
  explicit ExpressionScope(Environment& env);
  virtual ~ExpressionScope();

  // A node already present is ignored; nothing is validated here. Statements
  // mostly arrive in the order of their nodes, so the end is tried first.
  void add_expression(Node* expression) { expressions.insert(expressions.end(), expression); }

  std::set<Node*, ExpressionLt> expressions;
};

// Each statement in order, followed by ";" and a newline.
std::ostream& operator<<(std::ostream& out, const std::shared_ptr<ExpressionScope>& scope);
void write_statements(std::ostream& out, const ExpressionScope& scope);

}  // namespace dravo::model
