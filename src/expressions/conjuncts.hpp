#pragma once

// The conjuncts of a condition, opened with a stack of their own (the next
// conjunct on top) so that a long flat conjunction does not recurse.

#include <iterator>
#include <vector>

#include "expressions/expression_factory.hpp"

namespace dravo::model {

// Calls `visit` on each conjunct of `condition` that is no conjunction, left
// to right. Stops at the first call that returns false, and returns false.
template <typename Visit>
bool for_each_conjunct(ExpressionFactory& factory, Node* condition, Visit&& visit) {
  std::vector<Node*> pending{condition};
  while (!pending.empty()) {
    Node* e = pending.back();
    pending.pop_back();
    if (factory.is_and(e)) {
      pending.insert(pending.end(), std::reverse_iterator(e->children + e->n),
                     std::reverse_iterator(e->children));
    } else if (!visit(e)) {
      return false;
    }
  }
  return true;
}

}  // namespace dravo::model
