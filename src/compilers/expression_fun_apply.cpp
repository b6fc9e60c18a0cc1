/*
 * Collects application nodes bottom-up: each walk unions its children's results and adds the node
 * itself, except an argument-less constant, which yields nothing.
 */
#include "compilers/expression_fun_apply.hpp"

namespace dravo::model {

ExpressionFunApply::NodeSet ExpressionFunApply::walk_fluent_reference(Node* e) const {
  NodeSet result = union_of_children(e);
  result.insert(e);
  return result;
}

ExpressionFunApply::NodeSet ExpressionFunApply::walk_constant_reference(Node* e) const {
  if (e->n == 0) return {};
  NodeSet result = union_of_children(e);
  result.insert(e);
  return result;
}

}  // namespace dravo::model
