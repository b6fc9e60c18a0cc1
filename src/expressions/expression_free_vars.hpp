#pragma once

// The fluent-reference nodes (state variables) that an expression reads or
// writes. Targets of effects count like any operand, fluent references
// nested in arguments count, a constant reference contributes what its
// arguments contribute, a square root only its operand, a scoping a.b only b;
// set constant elements and arguments of unresolved symbols contribute nothing.
//
// Each set receives its elements in a fixed order (a fluent reference first,
// then child by child), which with the node hash fixes its iteration order.

#include <unordered_set>

#include "expressions/expression_walker.hpp"

namespace dravo::model {

class ExpressionFreeVars : public ExpressionWalker<std::unordered_set<Node*>> {
 public:
  using NodeSet = std::unordered_set<Node*>;

  explicit ExpressionFreeVars(Environment& env) : ExpressionWalker<NodeSet>(env) {}

  NodeSet walk_fluent_reference(Node* e) const override;
  NodeSet walk_not(Node* e) const override { return child_set(e, 0); }
  NodeSet walk_sqrt(Node* e) const override { return child_set(e, 0); }
  NodeSet walk_dot(Node* e) const override { return child_set(e, 1); }

  NodeSet walk_and(Node* e) const override { return union_of_children(e); }
  NodeSet walk_or(Node* e) const override { return union_of_children(e); }
  NodeSet walk_imply(Node* e) const override { return union_of_children(e); }
  NodeSet walk_iff(Node* e) const override { return union_of_children(e); }
  NodeSet walk_equals(Node* e) const override { return union_of_children(e); }
  NodeSet walk_lt(Node* e) const override { return union_of_children(e); }
  NodeSet walk_le(Node* e) const override { return union_of_children(e); }
  NodeSet walk_gt(Node* e) const override { return union_of_children(e); }
  NodeSet walk_ge(Node* e) const override { return union_of_children(e); }
  NodeSet walk_times(Node* e) const override { return union_of_children(e); }
  NodeSet walk_plus(Node* e) const override { return union_of_children(e); }
  NodeSet walk_div(Node* e) const override { return union_of_children(e); }
  NodeSet walk_minus(Node* e) const override { return union_of_children(e); }
  NodeSet walk_in(Node* e) const override { return union_of_children(e); }
  NodeSet walk_subset(Node* e) const override { return union_of_children(e); }
  NodeSet walk_union(Node* e) const override { return union_of_children(e); }
  NodeSet walk_intersection(Node* e) const override { return union_of_children(e); }
  NodeSet walk_difference(Node* e) const override { return union_of_children(e); }
  NodeSet walk_assign(Node* e) const override { return union_of_children(e); }
  NodeSet walk_increase(Node* e) const override { return union_of_children(e); }
  NodeSet walk_decrease(Node* e) const override { return union_of_children(e); }
  NodeSet walk_in_assign(Node* e) const override { return union_of_children(e); }
  NodeSet walk_interval(Node* e) const override { return union_of_children(e); }
  NodeSet walk_temporal_expression(Node* e) const override { return union_of_children(e); }
  NodeSet walk_forall(Node* e) const override { return union_of_children(e); }
  NodeSet walk_constant_reference(Node* e) const override { return union_of_children(e); }
  NodeSet walk_contains(Node* e) const override { return union_of_children(e); }

  NodeSet walk_start(Node*) const override { return {}; }
  NodeSet walk_end(Node*) const override { return {}; }
  NodeSet walk_duration(Node*) const override { return {}; }
  NodeSet walk_time(Node*) const override { return {}; }
  NodeSet walk_true(Node*) const override { return {}; }
  NodeSet walk_false(Node*) const override { return {}; }
  NodeSet walk_rational_constant(Node*) const override { return {}; }
  NodeSet walk_integer_constant(Node*) const override { return {}; }
  NodeSet walk_set_constant(Node*) const override { return {}; }
  NodeSet walk_unresolved_symbol(Node*) const override { return {}; }
  NodeSet walk_parameter_reference(Node*) const override { return {}; }
  NodeSet walk_instance_reference(Node*) const override { return {}; }
  NodeSet walk_label_reference(Node*) const override { return {}; }
  NodeSet walk_action_status_is(Node*) const override { return {}; }

 protected:
  // The value of child i (empty when the node has no such child).
  NodeSet child_set(Node* e, std::uint64_t i) const;
  // The union of the children's values, children first to last.
  NodeSet union_of_children(Node* e) const;
};

}  // namespace dravo::model
