/*
 * Rebuilds each node from the memoized values of its children. Where those values are its own
 * children it hands back the node itself; otherwise it calls the matching ExpressionFactory
 * builder. Binary kinds share rebuilt and n-ary kinds share rebuilt_from_all, and both read
 * children through child_value or children_values, so a missing operand raises InternalError with
 * the printed expression. Sums, products, foralls and contains nodes always go through the
 * factory, and an interval takes its builder from the kind of the node it replaces.
 */
#include "expressions/expression_identity.hpp"

#include <algorithm>

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"

namespace dravo::model {

// Throws rather than reading past the children when a kind has fewer operands than its rebuild
// reads, e.g. a not node with n == 0.
Node* ExpressionIdentity::child_value(Node* e, std::uint64_t i) const {
  if (i >= e->n) {
    throw InternalError("Missing operand ") << i << " in expression " << print_expression(e);
  }
  return memoized_value(e->children[i]);
}

// Reserves e->n slots up front; a node without children yields an empty vector, which
// same_children then matches.
std::vector<Node*> ExpressionIdentity::children_values(Node* e) const {
  std::vector<Node*> values;
  values.reserve(e->n);
  for (std::uint64_t i = 0; i < e->n; ++i) values.push_back(memoized_value(e->children[i]));
  return values;
}

// std::equal over two ranges also compares their lengths, so a vector of a different size never
// counts as the same.
bool ExpressionIdentity::same_children(Node* e, const std::vector<Node*>& values) {
  return std::equal(values.begin(), values.end(), e->children, e->children + e->n);
}

Node* ExpressionIdentity::rebuilt(Node* e, Binary make) const {
  Node* a = child_value(e, 0);
  Node* b = child_value(e, 1);
  // Both operands are read, and so checked, before the shortcut, which holds only for exactly two
  // children that are pointer-equal to their values.
  if (e->n == 2 && a == e->children[0] && b == e->children[1]) return e;
  // Calls the member-function pointer on the environment's factory, e.g. make_lt for walk_lt.
  return (factory().*make)(a, b);
}

Node* ExpressionIdentity::rebuilt_from_all(Node* e, Nary make) const {
  std::vector<Node*> values = children_values(e);
  // Pointer-equal values return e; otherwise the builder gets the whole value vector, e.g. and(a,
  // b2) from and(a, b) where b was rewritten to b2.
  return same_children(e, values) ? e : (factory().*make)(values);
}

Node* ExpressionIdentity::walk_and(Node* e) const {
  return rebuilt_from_all(e, &ExpressionFactory::make_and);
}
Node* ExpressionIdentity::walk_or(Node* e) const {
  return rebuilt_from_all(e, &ExpressionFactory::make_or);
}
Node* ExpressionIdentity::walk_not(Node* e) const {
  Node* a = child_value(e, 0);
  // Same shortcut as rebuilt, for the single operand of a negation.
  return e->n == 1 && a == e->children[0] ? e : factory().make_not(a);
}
Node* ExpressionIdentity::walk_imply(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_imply);
}
Node* ExpressionIdentity::walk_iff(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_iff);
}
Node* ExpressionIdentity::walk_equals(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_equals);
}
Node* ExpressionIdentity::walk_lt(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_lt);
}
Node* ExpressionIdentity::walk_le(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_le);
}
Node* ExpressionIdentity::walk_gt(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_gt);
}
Node* ExpressionIdentity::walk_ge(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_ge);
}

// Sums and products become left-nested chains, innermost pair built first. A
// sum or product without operands has nothing to chain and stays as it is.
Node* ExpressionIdentity::walk_times(Node* e) const {
  if (e->n == 0) return e;
  Node* acc = child_value(e, 0);
  // Each step wraps the accumulator: times(a, b, c) builds times(a, b) first, then times(that, c).
  // A single operand returns its own value, with no times node left around it.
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
  return rebuilt(e, &ExpressionFactory::make_div);
}
Node* ExpressionIdentity::walk_minus(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_minus);
}
Node* ExpressionIdentity::walk_sqrt(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_sqrt);
}
Node* ExpressionIdentity::walk_in(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_in);
}
Node* ExpressionIdentity::walk_subset(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_subset);
}
Node* ExpressionIdentity::walk_union(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_union);
}
Node* ExpressionIdentity::walk_intersection(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_intersection);
}
Node* ExpressionIdentity::walk_difference(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_difference);
}
Node* ExpressionIdentity::walk_assign(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_assign);
}
Node* ExpressionIdentity::walk_increase(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_increase);
}
Node* ExpressionIdentity::walk_decrease(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_decrease);
}
Node* ExpressionIdentity::walk_in_assign(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_in_assign);
}

Node* ExpressionIdentity::walk_interval(Node* e) const {
  ExpressionFactory& f = factory();
  // A one-child interval is a point, and that child's value alone decides between keeping e and
  // building a new point interval.
  if (e->n == 1) {
    Node* point = child_value(e, 0);
    return point == e->children[0] ? e : f.make_point_interval(point);
  }
  Node* lower = child_value(e, 0);
  Node* upper = child_value(e, 1);
  if (e->n == 2 && lower == e->children[0] && upper == e->children[1]) return e;
  // The closedness of the new interval is read off e, so [a, b) with rewritten bounds stays
  // right-open.
  if (f.is_closed_interval(e)) return f.make_closed_interval(lower, upper);
  if (f.is_right_open_interval(e)) return f.make_right_open_interval(lower, upper);
  if (f.is_left_open_interval(e)) return f.make_left_open_interval(lower, upper);
  return f.make_open_interval(lower, upper);
}

Node* ExpressionIdentity::walk_temporal_expression(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_temporal_expression);
}
Node* ExpressionIdentity::walk_set_constant(Node* e) const {
  return rebuilt_from_all(e, &ExpressionFactory::make_set_constant);
}
Node* ExpressionIdentity::walk_dot(Node* e) const {
  return rebuilt(e, &ExpressionFactory::make_scoping);
}
Node* ExpressionIdentity::walk_forall(Node* e) const {
  ExpressionFactory& f = factory();
  // Always rebuilt from the parameters taken from e and the body values, even when those are
  // unchanged.
  return f.make_forall(f.get_parameters_from_forall(e), children_values(e));
}
Node* ExpressionIdentity::walk_fluent_reference(Node* e) const {
  ExpressionFactory& f = factory();
  std::vector<Node*> args = children_values(e);
  // Taken also for an unchanged node: a reference to a fluent that is gone
  // fails the rebuild.
  const auto fluent = f.get_fluent_from_reference(e);
  return same_children(e, args) ? e : f.make_fluent_reference(fluent, args);
}
Node* ExpressionIdentity::walk_constant_reference(Node* e) const {
  ExpressionFactory& f = factory();
  std::vector<Node*> args = children_values(e);
  // Taken also for an unchanged node: a reference to a constant that is gone
  // fails the rebuild.
  const auto constant = f.get_constant_from_reference(e);
  return same_children(e, args) ? e : f.make_constant_reference(constant, args);
}
Node* ExpressionIdentity::walk_contains(Node* e) const {
  ExpressionFactory& f = factory();
  // The bracketed expression is optional: without a second child the builder gets nullptr.
  Node* expression = e->n > 1 ? child_value(e, 1) : nullptr;
  // The label is carried over from e; only the operands are rewritten.
  return f.make_contains(child_value(e, 0), expression, f.get_label_from_contains(e));
}

}  // namespace dravo::model
