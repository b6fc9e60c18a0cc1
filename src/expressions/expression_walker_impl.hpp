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

template <typename T>
void ExpressionWalker<T>::evaluate_and_cache_expression(Node* e) const {
  T (ExpressionWalker::*walk)(Node*) const = nullptr;
  switch (static_cast<std::uint32_t>(e->payload->kind)) {
    case AND: walk = &ExpressionWalker::walk_and; break;
    case OR: walk = &ExpressionWalker::walk_or; break;
    case NOT: walk = &ExpressionWalker::walk_not; break;
    case IMPLY: walk = &ExpressionWalker::walk_imply; break;
    case EQUALS: walk = &ExpressionWalker::walk_equals; break;
    case IFF: walk = &ExpressionWalker::walk_iff; break;
    case LT: walk = &ExpressionWalker::walk_lt; break;
    case LE: walk = &ExpressionWalker::walk_le; break;
    case GT: walk = &ExpressionWalker::walk_gt; break;
    case GE: walk = &ExpressionWalker::walk_ge; break;
    case TIMES: walk = &ExpressionWalker::walk_times; break;
    case PLUS: walk = &ExpressionWalker::walk_plus; break;
    case DIV: walk = &ExpressionWalker::walk_div; break;
    case MINUS: walk = &ExpressionWalker::walk_minus; break;
    case SQRT: walk = &ExpressionWalker::walk_sqrt; break;
    case ASSIGN: walk = &ExpressionWalker::walk_assign; break;
    case INCREASE: walk = &ExpressionWalker::walk_increase; break;
    case DECREASE: walk = &ExpressionWalker::walk_decrease; break;
    case IN_ASSIGN: walk = &ExpressionWalker::walk_in_assign; break;
    case INTERVAL: walk = &ExpressionWalker::walk_interval; break;
    case TEMPORAL_EXPRESSION: walk = &ExpressionWalker::walk_temporal_expression; break;
    case START_ANCHOR: walk = &ExpressionWalker::walk_start; break;
    case END_ANCHOR: walk = &ExpressionWalker::walk_end; break;
    case DURATION_ANCHOR: walk = &ExpressionWalker::walk_duration; break;
    case TIME_ANCHOR: walk = &ExpressionWalker::walk_time; break;
    case SCOPING: walk = &ExpressionWalker::walk_dot; break;
    case TRUE_CONSTANT: walk = &ExpressionWalker::walk_true; break;
    case FALSE_CONSTANT: walk = &ExpressionWalker::walk_false; break;
    case RATIONAL_CONSTANT: walk = &ExpressionWalker::walk_rational_constant; break;
    case INTEGER_CONSTANT: walk = &ExpressionWalker::walk_integer_constant; break;
    case UNRESOLVED_SYMBOL: walk = &ExpressionWalker::walk_unresolved_symbol; break;
    case FLUENT_REFERENCE: walk = &ExpressionWalker::walk_fluent_reference; break;
    case CONSTANT_REFERENCE: walk = &ExpressionWalker::walk_constant_reference; break;
    case PARAMETER_REFERENCE: walk = &ExpressionWalker::walk_parameter_reference; break;
    case INSTANCE_REFERENCE: walk = &ExpressionWalker::walk_instance_reference; break;
    case LABEL_REFERENCE: walk = &ExpressionWalker::walk_label_reference; break;
    case ACTION_STATUS_IS: walk = &ExpressionWalker::walk_action_status_is; break;
    case CONTAINS: walk = &ExpressionWalker::walk_contains; break;
    case IN: walk = &ExpressionWalker::walk_in; break;
    case SUBSET: walk = &ExpressionWalker::walk_subset; break;
    case UNION: walk = &ExpressionWalker::walk_union; break;
    case INTERSECTION: walk = &ExpressionWalker::walk_intersection; break;
    case DIFFERENCE: walk = &ExpressionWalker::walk_difference; break;
    case SET_CONSTANT: walk = &ExpressionWalker::walk_set_constant; break;
    case FORALL: walk = &ExpressionWalker::walk_forall; break;
    default:
      throw InternalError(
          "Unknown node type encountered in walking (bug in expression_walker.template)");
  }
  do_memoize_value(e, (this->*walk)(e));
}

}  // namespace dravo::model
