#include "expressions/nesting_depth.hpp"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/nesting_guard.hpp"

namespace dravo::model {

void check_nesting_depth(Node* expression) {
  // Post-order with an explicit stack; a shared node is measured once.
  std::unordered_map<Node*, std::size_t> depth;
  std::vector<std::pair<Node*, std::uint64_t>> stack{{expression, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next < node->n) {
      Node* child = node->children[next++];
      if (child == nullptr || depth.count(child) != 0) continue;
      // The path on the stack is already too long.
      if (stack.size() >= kMaxStatementDepth) throw_nested_too_deeply();
      stack.emplace_back(child, 0);
      continue;
    }
    std::size_t deepest = 0;
    for (std::uint64_t i = 0; i < node->n; ++i) {
      if (node->children[i] != nullptr) deepest = std::max(deepest, depth[node->children[i]]);
    }
    if (deepest + 1 > kMaxStatementDepth) throw_nested_too_deeply();
    depth[node] = deepest + 1;
    stack.pop_back();
  }
}

}  // namespace dravo::model
