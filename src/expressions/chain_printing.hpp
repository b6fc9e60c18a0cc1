#pragma once

// Printing a flat chain (flat_chain.hpp) in a list form without recursing
// along it: the printers of every node family (model expressions, temporal
// logic, SMT formulas) share this loop and recurse only into the operands.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "expressions/node.hpp"

namespace dravo {

// The text around and between the operands of one node.
struct ListForm {
  std::string opening;
  const char* separator;
  const char* closing;
};

// Writes `root` in `form`, and every operand for which `is_link(operand)`
// holds in the same form in its place; `print_operand` writes the others.
// A stack of pending pieces (an operand, or a text when the node is null)
// keeps the output in order.
template <typename IsLink, typename PrintOperand>
void print_chain(std::ostream& out, Node* root, const ListForm& form, IsLink is_link,
                 PrintOperand print_operand) {
  std::vector<std::pair<Node*, const char*>> pending;
  auto open = [&](Node* e) {
    pending.emplace_back(nullptr, form.closing);
    for (std::uint64_t i = e->n; i-- > 0;) {
      pending.emplace_back(e->children[i], nullptr);
      if (i > 0) pending.emplace_back(nullptr, form.separator);
    }
    pending.emplace_back(nullptr, form.opening.c_str());
  };
  open(root);
  while (!pending.empty()) {
    auto [node, text] = pending.back();
    pending.pop_back();
    if (node == nullptr) {
      out << text;
    } else if (is_link(node)) {
      open(node);
    } else {
      print_operand(node);
    }
  }
}

}  // namespace dravo
