/*
 * Flattens nested two-operand AND, OR, PLUS and TIMES nodes of one kind into a single operand list
 * with an explicit stack instead of recursion.
 */
#include "expressions/flat_chain.hpp"

#include <algorithm>

namespace dravo::model {

namespace {

bool is_chaining_kind(const Node* node) {
  auto kind = node->payload->kind;
  return kind == AND || kind == OR || kind == PLUS || kind == TIMES;
}

}  // namespace

bool same_binary_operator(const Node* parent, const Node* child) {
  return parent != nullptr && child != nullptr && parent->n == 2 && child->n == 2 &&
         parent->payload->kind == child->payload->kind;
}

bool continues_chain(const Node* parent, const Node* child) {
  return same_binary_operator(parent, child) && is_chaining_kind(parent);
}

std::vector<Node*> chain_operands(Node* root) {
  std::vector<Node*> operands;
  // Nodes still to visit, the next one on top.
  std::vector<Node*> pending(root->children, root->children + root->n);
  // Reversed so the first child is on top: for ((a+b)+c), pending is [c, a+b], a+b pops first and
  // pushes b then a, and the result is a, b, c.
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    // Tested against the root rather than the node's own parent; every node that continues the
    // chain has the root's kind, so the two tests agree.
    if (!continues_chain(root, node)) {
      operands.push_back(node);
      continue;
    }
    pending.push_back(node->children[1]);
    pending.push_back(node->children[0]);
  }
  return operands;
}

}  // namespace dravo::model
