#include "expressions/nesting_depth.hpp"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/nesting_guard.hpp"
#include "expressions/flat_chain.hpp"

namespace dravo::model {

namespace {

struct Visit {
  Node* node;
  std::uint64_t next;  // the next child to visit
  std::size_t level;   // levels from the root, a flat chain counting once
};

// The level an operand of `parent` adds: none along a flat chain.
std::size_t step(const Node* parent, const Node* child) {
  return continues_chain(parent, child) ? 0 : 1;
}

}  // namespace

void check_nesting_depth(Node* expression) {
  // Post-order with an explicit stack; a shared node is measured once.
  std::unordered_map<Node*, std::size_t> depth;
  std::vector<Visit> stack{{expression, 0, 1}};
  while (!stack.empty()) {
    Visit& visit = stack.back();
    Node* node = visit.node;
    if (visit.next < node->n) {
      Node* child = node->children[visit.next++];
      if (child == nullptr || depth.count(child) != 0) continue;
      std::size_t level = visit.level + step(node, child);
      // The path to the child is already too deep.
      if (level > kMaxStatementDepth) throw_nested_too_deeply();
      stack.push_back({child, 0, level});
      continue;
    }
    std::size_t deepest = 1;
    for (std::uint64_t i = 0; i < node->n; ++i) {
      Node* child = node->children[i];
      if (child != nullptr) deepest = std::max(deepest, depth[child] + step(node, child));
    }
    if (deepest > kMaxStatementDepth) throw_nested_too_deeply();
    depth[node] = deepest;
    stack.pop_back();
  }
}

}  // namespace dravo::model
