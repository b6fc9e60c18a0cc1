// Builders of operator nodes and fixed leaves: each takes the fixed payload of
// its kind and asks the node store for the canonical node.

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"

namespace dravo::model {

// Each two-operand builder passes its operands to make_node in the order given, under the payload
// of its kind; no builder here except make_in_assign checks its operands.
Node* ExpressionFactory::make_and(Node* a, Node* b) {
  return manager_.make_node(&and_, a, b);
}
// The list form passes the whole operand list to make under the same payload as the two-operand
// form, so both forms build nodes of one kind.
Node* ExpressionFactory::make_and(const std::vector<Node*>& operands) {
  return make(&and_, operands);
}
Node* ExpressionFactory::make_or(Node* a, Node* b) {
  return manager_.make_node(&or_, a, b);
}
Node* ExpressionFactory::make_or(const std::vector<Node*>& operands) {
  return make(&or_, operands);
}
Node* ExpressionFactory::make_not(Node* a) {
  return manager_.make_node(&not_, a);
}
Node* ExpressionFactory::make_imply(Node* a, Node* b) {
  return manager_.make_node(&imply_, a, b);
}
// Operand types are not checked here. ToNNF reads an equality whose first operand is Boolean as an
// equivalence, and ToDNF turns an object-first, fluent-second equality around.
Node* ExpressionFactory::make_equals(Node* a, Node* b) {
  return manager_.make_node(&equals_, a, b);
}
Node* ExpressionFactory::make_iff(Node* a, Node* b) {
  return manager_.make_node(&iff_, a, b);
}
Node* ExpressionFactory::make_lt(Node* a, Node* b) {
  return manager_.make_node(&lt_, a, b);
}
Node* ExpressionFactory::make_le(Node* a, Node* b) {
  return manager_.make_node(&le_, a, b);
}
Node* ExpressionFactory::make_gt(Node* a, Node* b) {
  return manager_.make_node(&gt_, a, b);
}
Node* ExpressionFactory::make_ge(Node* a, Node* b) {
  return manager_.make_node(&ge_, a, b);
}
Node* ExpressionFactory::make_times(Node* a, Node* b) {
  return manager_.make_node(&times_, a, b);
}
Node* ExpressionFactory::make_times(const std::vector<Node*>& factors) {
  return make(&times_, factors);
}
Node* ExpressionFactory::make_plus(Node* a, Node* b) {
  return manager_.make_node(&plus_, a, b);
}
Node* ExpressionFactory::make_plus(const std::vector<Node*>& addends) {
  return make(&plus_, addends);
}
Node* ExpressionFactory::make_div(Node* a, Node* b) {
  return manager_.make_node(&div_, a, b);
}
Node* ExpressionFactory::make_minus(Node* a, Node* b) {
  return manager_.make_node(&minus_, a, b);
}
// Negation has no node kind of its own: -x is built as x times the integer constant -1, so walkers
// meet a times node whose second operand is -1.
Node* ExpressionFactory::make_unary_minus(Node* a) {
  return make_times(a, make_integer_constant(-1));
}
// The precision `digits` is a second operand node, not a fixed payload, so two roots that differ
// only in precision are different nodes.
Node* ExpressionFactory::make_sqrt(Node* x, Node* digits) {
  return manager_.make_node(&sqrt_, x, digits);
}
Node* ExpressionFactory::make_assign(Node* target, Node* value) {
  return manager_.make_node(&assign_, target, value);
}
Node* ExpressionFactory::make_increase(Node* target, Node* amount) {
  return manager_.make_node(&increase_, target, amount);
}
Node* ExpressionFactory::make_decrease(Node* target, Node* amount) {
  return manager_.make_node(&decrease_, target, amount);
}

// Both operands must be present, the duration must be a duration anchor and the interval a closed
// interval. Otherwise InternalError is thrown before make_node is called, and the message quotes
// the interval.
Node* ExpressionFactory::make_in_assign(Node* duration, Node* interval) {
  if (duration == nullptr || interval == nullptr || !is_duration_anchor(duration) ||
      !is_closed_interval(interval)) {
    throw InternalError("Found an :in assign having ")
        << "non-compatible operands: " << print_expression(interval);
  }
  return manager_.make_node(&in_assign_, duration, interval);
}

// Each of the four interval kinds has its own payload, so the kind of an interval is read from its
// payload, not from its operands.
Node* ExpressionFactory::make_open_interval(Node* lower, Node* upper) {
  return manager_.make_node(&open_interval_, lower, upper);
}
Node* ExpressionFactory::make_closed_interval(Node* lower, Node* upper) {
  return manager_.make_node(&closed_interval_, lower, upper);
}
Node* ExpressionFactory::make_left_open_interval(Node* lower, Node* upper) {
  return manager_.make_node(&left_open_interval_, lower, upper);
}
Node* ExpressionFactory::make_right_open_interval(Node* lower, Node* upper) {
  return manager_.make_node(&right_open_interval_, lower, upper);
}
// A point interval is the closed-interval kind with one child t rather than the two children [t,
// t], so code reading closed intervals may meet one child as well as two.
Node* ExpressionFactory::make_point_interval(Node* t) {
  return manager_.make_node(&closed_interval_, t);
}
Node* ExpressionFactory::make_temporal_expression(Node* qualifier, Node* expression) {
  return manager_.make_node(&temporal_expression_, qualifier, expression);
}
// Anchors are leaves: make_node gets only the payload and no children.
Node* ExpressionFactory::make_start_anchor() {
  return manager_.make_node(&start_);
}
Node* ExpressionFactory::make_end_anchor() {
  return manager_.make_node(&end_);
}
Node* ExpressionFactory::make_duration_anchor() {
  return manager_.make_node(&duration_);
}
Node* ExpressionFactory::make_time_anchor() {
  return manager_.make_node(&time_);
}
Node* ExpressionFactory::make_scoping(Node* scope, Node* member) {
  return manager_.make_node(&scoping_, scope, member);
}
// The element comes first and the set second.
Node* ExpressionFactory::make_in(Node* element, Node* set) {
  return manager_.make_node(&in_, element, set);
}
Node* ExpressionFactory::make_subset(Node* a, Node* b) {
  return manager_.make_node(&subset_, a, b);
}
Node* ExpressionFactory::make_union(Node* a, Node* b) {
  return manager_.make_node(&union_, a, b);
}
Node* ExpressionFactory::make_intersection(Node* a, Node* b) {
  return manager_.make_node(&intersection_, a, b);
}
Node* ExpressionFactory::make_difference(Node* a, Node* b) {
  return manager_.make_node(&difference_, a, b);
}
// The elements are kept in the order given, repeats included; compare_set_constants ignores both
// order and repetition when it compares two such nodes.
Node* ExpressionFactory::make_set_constant(const std::vector<Node*>& elements) {
  return make(&set_constant_, elements);
}

}  // namespace dravo::model
