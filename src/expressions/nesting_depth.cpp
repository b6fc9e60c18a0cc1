#include "expressions/nesting_depth.hpp"

#include <algorithm>

#include "core/nesting_guard.hpp"
#include "expressions/flat_chain.hpp"

namespace dravo::model {

namespace {

// The level an operand of `parent` adds: none along a flat chain.
std::size_t step(const Node* parent, const Node* child) {
  return continues_chain(parent, child) ? 0 : 1;
}

}  // namespace

void check_nesting_depth(Node* expression) {
  NestingDepthCheck()(expression);
}

void NestingDepthCheck::operator()(Node* expression) {
  // Post-order with an explicit stack; a shared node is measured once.
  depth_.clear();
  stack_.clear();
  stack_.push_back({expression, 0, 1});
  while (!stack_.empty()) {
    Visit& visit = stack_.back();
    Node* node = visit.node;
    if (visit.next < node->n) {
      Node* child = node->children[visit.next++];
      if (child == nullptr || depth_.find(child) != nullptr) continue;
      std::size_t level = visit.level + step(node, child);
      // The path to the child is already too deep.
      if (level > kMaxStatementDepth) throw_nested_too_deeply();
      stack_.push_back({child, 0, level});
      continue;
    }
    std::size_t deepest = 1;
    for (std::uint64_t i = 0; i < node->n; ++i) {
      Node* child = node->children[i];
      if (child != nullptr) deepest = std::max(deepest, *depth_.find(child) + step(node, child));
    }
    if (deepest > kMaxStatementDepth) throw_nested_too_deeply();
    depth_.emplace(node, deepest);
    stack_.pop_back();
  }
}

}  // namespace dravo::model
