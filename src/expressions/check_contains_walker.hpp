/*
 * Tells whether an expression node, or any node below it, has the payload kind given at
 * construction. The handlers split in two. Operators, intervals, quantifiers, qualifiers and
 * references that take arguments all go to walk_expression. That method tests the node itself,
 * then takes each child's value from memoized_value and stops at the first true. Leaf kinds,
 * unresolved symbols and action status tests only test themselves. The one field, kind_, never
 * changes, so every method is const.
 */
#pragma once

// Whether an expression contains a node of one given kind (a forall, a
// contains qualifier, the time anchor, ...). One walker applied to several
// expressions evaluates their shared parts once.

#include "expressions/expression_walker.hpp"

namespace dravo::model {

// Example with kind_ = FORALL on and(p, forall(q)): walk_and finds that AND is not FORALL and that
// child p gives false. The child forall(q) then yields true because its own kind matches, so the
// answer is true without looking at q.
class CheckContainsWalker : public ExpressionWalker<bool> {
 public:
  // `kind` is a NodeType; a number that no node has makes every answer false.
  CheckContainsWalker(Environment& env, std::int32_t kind)
      : ExpressionWalker<bool>(env), kind_(kind) {}

  // True when the node is of the searched kind, else when some child's value is true.
  bool walk_expression(Node* expression) const;

  bool walk_and(Node* e) const override { return walk_expression(e); }
  bool walk_or(Node* e) const override { return walk_expression(e); }
  bool walk_not(Node* e) const override { return walk_expression(e); }
  bool walk_imply(Node* e) const override { return walk_expression(e); }
  bool walk_iff(Node* e) const override { return walk_expression(e); }
  bool walk_equals(Node* e) const override { return walk_expression(e); }
  bool walk_lt(Node* e) const override { return walk_expression(e); }
  bool walk_le(Node* e) const override { return walk_expression(e); }
  bool walk_gt(Node* e) const override { return walk_expression(e); }
  bool walk_ge(Node* e) const override { return walk_expression(e); }
  bool walk_times(Node* e) const override { return walk_expression(e); }
  bool walk_plus(Node* e) const override { return walk_expression(e); }
  bool walk_div(Node* e) const override { return walk_expression(e); }
  bool walk_minus(Node* e) const override { return walk_expression(e); }
  bool walk_sqrt(Node* e) const override { return walk_expression(e); }
  bool walk_in(Node* e) const override { return walk_expression(e); }
  bool walk_subset(Node* e) const override { return walk_expression(e); }
  bool walk_union(Node* e) const override { return walk_expression(e); }
  bool walk_intersection(Node* e) const override { return walk_expression(e); }
  bool walk_difference(Node* e) const override { return walk_expression(e); }
  bool walk_assign(Node* e) const override { return walk_expression(e); }
  bool walk_increase(Node* e) const override { return walk_expression(e); }
  bool walk_decrease(Node* e) const override { return walk_expression(e); }
  bool walk_in_assign(Node* e) const override { return walk_expression(e); }
  bool walk_interval(Node* e) const override { return walk_expression(e); }
  bool walk_temporal_expression(Node* e) const override { return walk_expression(e); }
  bool walk_dot(Node* e) const override { return walk_expression(e); }
  bool walk_forall(Node* e) const override { return walk_expression(e); }
  bool walk_set_constant(Node* e) const override { return walk_expression(e); }
  bool walk_fluent_reference(Node* e) const override { return walk_expression(e); }
  bool walk_constant_reference(Node* e) const override { return walk_expression(e); }
  // A contains node is found at once when kind_ is CONTAINS; otherwise its interval and, when
  // present, its expression are searched.
  bool walk_contains(Node* e) const override { return walk_expression(e); }

  // Leaves, and unresolved symbols, whose arguments are not consulted.
  bool walk_start(Node* e) const override { return is_searched(e); }
  bool walk_end(Node* e) const override { return is_searched(e); }
  bool walk_duration(Node* e) const override { return is_searched(e); }
  bool walk_time(Node* e) const override { return is_searched(e); }
  bool walk_true(Node* e) const override { return is_searched(e); }
  bool walk_false(Node* e) const override { return is_searched(e); }
  bool walk_rational_constant(Node* e) const override { return is_searched(e); }
  bool walk_integer_constant(Node* e) const override { return is_searched(e); }
  // Arguments of an unresolved symbol are never searched, so a forall inside such an argument does
  // not make the answer true; only a symbol node of kind_ itself does.
  bool walk_unresolved_symbol(Node* e) const override { return is_searched(e); }
  bool walk_parameter_reference(Node* e) const override { return is_searched(e); }
  bool walk_instance_reference(Node* e) const override { return is_searched(e); }
  bool walk_label_reference(Node* e) const override { return is_searched(e); }
  bool walk_action_status_is(Node* e) const override { return is_searched(e); }

 private:
  // Reads the kind straight from the payload, so `e` must not be null.
  bool is_searched(Node* e) const { return e->payload->kind == kind_; }

  std::int32_t kind_;
};

}  // namespace dravo::model
