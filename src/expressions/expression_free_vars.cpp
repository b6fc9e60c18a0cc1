/*
 * Builds each node's set by merging the sets that memoized_value returns for its children; a
 * fluent reference puts itself in first.
 */
#include "expressions/expression_free_vars.hpp"

namespace dravo::model {

ExpressionFreeVars::NodeSet ExpressionFreeVars::walk_fluent_reference(Node* e) const {
  NodeSet result{e};
  // Arguments count too: for f(g(x)), where g is also a fluent, the set holds both f(g(x)) and
  // g(x).
  for (std::uint64_t i = 0; i < e->n; ++i) {
    const NodeSet& child = memoized_value(e->children[i]);
    result.insert(child.begin(), child.end());
  }
  return result;
}

ExpressionFreeVars::NodeSet ExpressionFreeVars::child_set(Node* e, std::uint64_t i) const {
  if (i >= e->n) return {};
  return memoized_value(e->children[i]);
}

ExpressionFreeVars::NodeSet ExpressionFreeVars::union_of_children(Node* e) const {
  NodeSet result;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    const NodeSet& child = memoized_value(e->children[i]);
    result.insert(child.begin(), child.end());
  }
  return result;
}

}  // namespace dravo::model
