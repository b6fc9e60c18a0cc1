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
  constexpr std::uintptr_t kExpanded = 1;
  const std::size_t base = stack_.size();
  // The stack is shared with the calls this one runs within: whatever this
  // call leaves, normally or by an exception, is taken off again.
  struct Restore {
    std::vector<std::uintptr_t>& stack;
    std::size_t base;
    ~Restore() { stack.resize(base); }
  } restore{stack_, base};
  stack_.push_back(reinterpret_cast<std::uintptr_t>(root));
  while (stack_.size() > base) {
    const std::uintptr_t top = stack_.back();
    Node* node = reinterpret_cast<Node*>(top & ~kExpanded);
    if (node == nullptr) throw InternalError("Null expression encountered in walking");
    if (is_memoized(node)) {
      stack_.pop_back();
    } else if ((top & kExpanded) == 0 && node->n > 0) {
      stack_.back() = top | kExpanded;
      for (std::uint64_t i = 0; i < node->n; ++i) {
        stack_.push_back(reinterpret_cast<std::uintptr_t>(node->children[i]));
      }
    } else {
      evaluate_and_cache_expression(node);
      stack_.pop_back();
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
  const T* found = memo_.find(expression);
  if (found == nullptr) {
    throw InternalError("Unexplored expression queried to 'memoized_value': ")
        << print_expression(expression);
  }
  return *found;
}

template <typename T>
void ExpressionWalker<T>::do_memoize_value(Node* expression, T value) const {
  memo_.emplace(expression, std::move(value));
}

template <typename T>
bool ExpressionWalker<T>::is_memoized(Node* expression) const {
  return memo_.find(expression) != nullptr;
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
