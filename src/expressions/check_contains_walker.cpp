/*
 * Decides one node's answer from its own kind and its children's already computed answers.
 */
#include "expressions/check_contains_walker.hpp"

namespace dravo::model {

bool CheckContainsWalker::walk_expression(Node* e) const {
  if (is_searched(e)) return true;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    if (memoized_value(e->children[i])) return true;
  }
  return false;
}

}  // namespace dravo::model
