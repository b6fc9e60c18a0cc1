#pragma once

// The identity rebuild: maps every node to the node rebuilt through the
// expression factory from its children's values. Alone it returns its input
// (hash-consing gives back the same node), except that sums and products
// become left-nested chains of two-operand nodes: plus(a, b, c) becomes
// plus(plus(a, b), c). It is the base of the rewriting walkers: a subclass
// overrides the kinds it rewrites, and every other node is rebuilt around the
// rewritten children, so a change deep inside propagates to a new root.
//
// Leaves, references without arguments and unresolved symbols (arguments
// included) map to themselves.

#include <vector>

#include "expressions/expression_walker.hpp"

namespace dravo::model {

class ExpressionIdentity : public ExpressionWalker<Node*> {
 public:
  explicit ExpressionIdentity(Environment& env) : ExpressionWalker<Node*>(env) {}

  Node* walk_and(Node* e) const override;
  Node* walk_or(Node* e) const override;
  Node* walk_not(Node* e) const override;
  Node* walk_imply(Node* e) const override;
  Node* walk_iff(Node* e) const override;
  Node* walk_equals(Node* e) const override;
  Node* walk_lt(Node* e) const override;
  Node* walk_le(Node* e) const override;
  Node* walk_gt(Node* e) const override;
  Node* walk_ge(Node* e) const override;
  Node* walk_times(Node* e) const override;
  Node* walk_plus(Node* e) const override;
  Node* walk_div(Node* e) const override;
  Node* walk_minus(Node* e) const override;
  Node* walk_sqrt(Node* e) const override;
  Node* walk_in(Node* e) const override;
  Node* walk_subset(Node* e) const override;
  Node* walk_union(Node* e) const override;
  Node* walk_intersection(Node* e) const override;
  Node* walk_difference(Node* e) const override;
  Node* walk_assign(Node* e) const override;
  Node* walk_increase(Node* e) const override;
  Node* walk_decrease(Node* e) const override;
  Node* walk_in_assign(Node* e) const override;
  Node* walk_interval(Node* e) const override;
  Node* walk_temporal_expression(Node* e) const override;
  Node* walk_start(Node* e) const override { return e; }
  Node* walk_end(Node* e) const override { return e; }
  Node* walk_duration(Node* e) const override { return e; }
  Node* walk_time(Node* e) const override { return e; }
  Node* walk_true(Node* e) const override { return e; }
  Node* walk_false(Node* e) const override { return e; }
  Node* walk_rational_constant(Node* e) const override { return e; }
  Node* walk_set_constant(Node* e) const override;
  Node* walk_integer_constant(Node* e) const override { return e; }
  Node* walk_dot(Node* e) const override;
  Node* walk_forall(Node* e) const override;
  Node* walk_unresolved_symbol(Node* e) const override { return e; }
  Node* walk_fluent_reference(Node* e) const override;
  Node* walk_constant_reference(Node* e) const override;
  Node* walk_parameter_reference(Node* e) const override { return e; }
  Node* walk_instance_reference(Node* e) const override { return e; }
  Node* walk_label_reference(Node* e) const override { return e; }
  Node* walk_contains(Node* e) const override;
  Node* walk_action_status_is(Node* e) const override { return e; }

 protected:
  // The value of child i; InternalError when the node has no such child.
  Node* child_value(Node* e, std::uint64_t i) const;
  // The values of all children, in order.
  std::vector<Node*> children_values(Node* e) const;

 private:
  using Binary = Node* (ExpressionFactory::*)(Node*, Node*);
  using Nary = Node* (ExpressionFactory::*)(const std::vector<Node*>&);
  // Whether `values` are the children of `e`, in order.
  static bool same_children(Node* e, const std::vector<Node*>& values);
  // The node `make` builds from the values of the children of `e`, or `e`
  // itself where those values are its children. Every such builder asks the
  // node store for its kind's one payload over the operands, which then is
  // `e`: skipping the lookup spares a probe of the store's table, cold in a
  // big problem, for every node a walk leaves as it is.
  Node* rebuilt(Node* e, Binary make) const;
  Node* rebuilt_from_all(Node* e, Nary make) const;
};

}  // namespace dravo::model
