#include "expressions/expression_identity.hpp"

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"

namespace dravo::model {

Node* ExpressionIdentity::child_value(Node* e, std::uint64_t i) const {
  if (i >= e->n) {
    throw InternalError("Missing operand ") << i << " in expression " << print_expression(e);
  }
  return memoized_value(e->children[i]);
}

std::vector<Node*> ExpressionIdentity::children_values(Node* e) const {
  std::vector<Node*> values;
  values.reserve(e->n);
  for (std::uint64_t i = 0; i < e->n; ++i) values.push_back(memoized_value(e->children[i]));
  return values;
}

Node* ExpressionIdentity::walk_and(Node* e) const {
  return factory().make_and(children_values(e));
}
Node* ExpressionIdentity::walk_or(Node* e) const {
  return factory().make_or(children_values(e));
}
Node* ExpressionIdentity::walk_not(Node* e) const {
  return factory().make_not(child_value(e, 0));
}
Node* ExpressionIdentity::walk_imply(Node* e) const {
  return factory().make_imply(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_iff(Node* e) const {
  return factory().make_iff(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_equals(Node* e) const {
  return factory().make_equals(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_lt(Node* e) const {
  return factory().make_lt(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_le(Node* e) const {
  return factory().make_le(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_gt(Node* e) const {
  return factory().make_gt(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_ge(Node* e) const {
  return factory().make_ge(child_value(e, 0), child_value(e, 1));
}

// Sums and products become left-nested chains, innermost pair built first. A
// sum or product without operands has nothing to chain and stays as it is.
Node* ExpressionIdentity::walk_times(Node* e) const {
  if (e->n == 0) return e;
  Node* acc = child_value(e, 0);
  for (std::uint64_t i = 1; i < e->n; ++i) acc = factory().make_times(acc, child_value(e, i));
  return acc;
}
Node* ExpressionIdentity::walk_plus(Node* e) const {
  if (e->n == 0) return e;
  Node* acc = child_value(e, 0);
  for (std::uint64_t i = 1; i < e->n; ++i) acc = factory().make_plus(acc, child_value(e, i));
  return acc;
}

Node* ExpressionIdentity::walk_div(Node* e) const {
  return factory().make_div(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_minus(Node* e) const {
  return factory().make_minus(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_sqrt(Node* e) const {
  return factory().make_sqrt(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_in(Node* e) const {
  return factory().make_in(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_subset(Node* e) const {
  return factory().make_subset(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_union(Node* e) const {
  return factory().make_union(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_intersection(Node* e) const {
  return factory().make_intersection(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_difference(Node* e) const {
  return factory().make_difference(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_assign(Node* e) const {
  return factory().make_assign(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_increase(Node* e) const {
  return factory().make_increase(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_decrease(Node* e) const {
  return factory().make_decrease(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_in_assign(Node* e) const {
  return factory().make_in_assign(child_value(e, 0), child_value(e, 1));
}

Node* ExpressionIdentity::walk_interval(Node* e) const {
  ExpressionFactory& f = factory();
  if (e->n == 1) return f.make_point_interval(child_value(e, 0));
  Node* lower = child_value(e, 0);
  Node* upper = child_value(e, 1);
  if (f.is_closed_interval(e)) return f.make_closed_interval(lower, upper);
  if (f.is_right_open_interval(e)) return f.make_right_open_interval(lower, upper);
  if (f.is_left_open_interval(e)) return f.make_left_open_interval(lower, upper);
  return f.make_open_interval(lower, upper);
}

Node* ExpressionIdentity::walk_temporal_expression(Node* e) const {
  return factory().make_temporal_expression(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_set_constant(Node* e) const {
  return factory().make_set_constant(children_values(e));
}
Node* ExpressionIdentity::walk_dot(Node* e) const {
  return factory().make_scoping(child_value(e, 0), child_value(e, 1));
}
Node* ExpressionIdentity::walk_forall(Node* e) const {
  ExpressionFactory& f = factory();
  return f.make_forall(f.get_parameters_from_forall(e), children_values(e));
}
Node* ExpressionIdentity::walk_fluent_reference(Node* e) const {
  ExpressionFactory& f = factory();
  return f.make_fluent_reference(f.get_fluent_from_reference(e), children_values(e));
}
Node* ExpressionIdentity::walk_constant_reference(Node* e) const {
  ExpressionFactory& f = factory();
  return f.make_constant_reference(f.get_constant_from_reference(e), children_values(e));
}
Node* ExpressionIdentity::walk_contains(Node* e) const {
  ExpressionFactory& f = factory();
  Node* expression = e->n > 1 ? child_value(e, 1) : nullptr;
  return f.make_contains(child_value(e, 0), expression, f.get_label_from_contains(e));
}

}  // namespace dravo::model
