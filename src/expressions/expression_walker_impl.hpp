#pragma once

// Member definitions of ExpressionWalker<T>. Include only in the .cpp that
// instantiates a walker for a new result type.

#include <vector>

#include "core/errors.hpp"
#include "expressions/expression_walker.hpp"
#include "expressions/print_expression.hpp"

namespace dravo::model {

template <typename T>
const T& ExpressionWalker<T>::operator()(Node* root) const {
  // Parallel stacks: a node, and whether its children were pushed already.
  std::vector<Node*> nodes{root};
  std::vector<bool> expanded{false};
  while (!nodes.empty()) {
    Node* node = nodes.back();
    bool children_pushed = expanded.back();
    expanded.pop_back();
    if (node == nullptr) throw InternalError("Null expression encountered in walking");
    if (is_memoized(node)) {
      nodes.pop_back();
    } else if (!children_pushed && node->n > 0) {
      expanded.push_back(true);
      for (std::uint64_t i = 0; i < node->n; ++i) {
        nodes.push_back(node->children[i]);
        expanded.push_back(false);
      }
    } else {
      evaluate_and_cache_expression(node);
      nodes.pop_back();
    }
  }
  return memoized_value(root);
}

template <typename T>
void ExpressionWalker<T>::clear_memoization() const {
  memo_.clear();
}

template <typename T>
const T& ExpressionWalker<T>::memoized_value(Node* expression) const {
  auto found = memo_.find(expression);
  if (found == memo_.end()) {
    throw InternalError("Unexplored expression queried to 'memoized_value': ")
        << print_expression(expression);
  }
  return found->second;
}

template <typename T>
void ExpressionWalker<T>::do_memoize_value(Node* expression, T value) const {
  memo_.try_emplace(expression, std::move(value));
}

template <typename T>
bool ExpressionWalker<T>::is_memoized(Node* expression) const {
  return memo_.find(expression) != memo_.end();
}

// The walk operation of each node kind, indexed by the kind.
template <typename T>
void ExpressionWalker<T>::evaluate_and_cache_expression(Node* e) const {
  using Walk = T (ExpressionWalker::*)(Node*) const;
  static constexpr Walk walks[NODE_TYPE_COUNT] = {
      &ExpressionWalker::walk_and,                  // AND
      &ExpressionWalker::walk_or,                   // OR
      &ExpressionWalker::walk_not,                  // NOT
      &ExpressionWalker::walk_imply,                // IMPLY
      &ExpressionWalker::walk_equals,               // EQUALS
      &ExpressionWalker::walk_iff,                  // IFF
      &ExpressionWalker::walk_lt,                   // LT
      &ExpressionWalker::walk_le,                   // LE
      &ExpressionWalker::walk_gt,                   // GT
      &ExpressionWalker::walk_ge,                   // GE
      &ExpressionWalker::walk_times,                // TIMES
      &ExpressionWalker::walk_plus,                 // PLUS
      &ExpressionWalker::walk_div,                  // DIV
      &ExpressionWalker::walk_minus,                // MINUS
      &ExpressionWalker::walk_sqrt,                 // SQRT
      &ExpressionWalker::walk_assign,               // ASSIGN
      &ExpressionWalker::walk_increase,             // INCREASE
      &ExpressionWalker::walk_decrease,             // DECREASE
      &ExpressionWalker::walk_in_assign,            // IN_ASSIGN
      &ExpressionWalker::walk_interval,             // INTERVAL
      &ExpressionWalker::walk_temporal_expression,  // TEMPORAL_EXPRESSION
      &ExpressionWalker::walk_start,                // START_ANCHOR
      &ExpressionWalker::walk_end,                  // END_ANCHOR
      &ExpressionWalker::walk_duration,             // DURATION_ANCHOR
      &ExpressionWalker::walk_time,                 // TIME_ANCHOR
      &ExpressionWalker::walk_dot,                  // SCOPING
      &ExpressionWalker::walk_true,                 // TRUE_CONSTANT
      &ExpressionWalker::walk_false,                // FALSE_CONSTANT
      &ExpressionWalker::walk_rational_constant,    // RATIONAL_CONSTANT
      &ExpressionWalker::walk_integer_constant,     // INTEGER_CONSTANT
      &ExpressionWalker::walk_unresolved_symbol,    // UNRESOLVED_SYMBOL
      &ExpressionWalker::walk_fluent_reference,     // FLUENT_REFERENCE
      &ExpressionWalker::walk_constant_reference,   // CONSTANT_REFERENCE
      &ExpressionWalker::walk_parameter_reference,  // PARAMETER_REFERENCE
      &ExpressionWalker::walk_instance_reference,   // INSTANCE_REFERENCE
      &ExpressionWalker::walk_label_reference,      // LABEL_REFERENCE
      &ExpressionWalker::walk_action_status_is,     // ACTION_STATUS_IS
      &ExpressionWalker::walk_contains,             // CONTAINS
      &ExpressionWalker::walk_in,                   // IN
      &ExpressionWalker::walk_subset,               // SUBSET
      &ExpressionWalker::walk_union,                // UNION
      &ExpressionWalker::walk_intersection,         // INTERSECTION
      &ExpressionWalker::walk_difference,           // DIFFERENCE
      &ExpressionWalker::walk_set_constant,         // SET_CONSTANT
      &ExpressionWalker::walk_forall,               // FORALL
  };
  const auto kind = static_cast<std::uint32_t>(e->payload->kind);
  if (kind >= NODE_TYPE_COUNT) {
    throw InternalError(
        "Unknown node type encountered in walking (bug in expression_walker.template)");
  }
  do_memoize_value(e, (this->*walks[kind])(e));
}

}  // namespace dravo::model
