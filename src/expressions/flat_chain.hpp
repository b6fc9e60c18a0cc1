#pragma once

// Flat chains: what the ANML reader builds of `a + b + c` or `p and q and r`.
//
// The grammar makes one two-operand node per operator, so a flat sum of n
// terms is n - 1 nodes, each the operand of the next. A two-operand
// conjunction, disjunction, sum or product whose operand is of the same kind
// with two operands continues the chain: the nesting limit counts a chain as
// one level, so the walks that recurse on the call stack go through a chain
// with a loop (chain_operands) and recurse only into its operands.

#include <vector>

#include "expressions/node.hpp"

namespace dravo::model {

// True when `child`, an operand of `parent`, belongs to the same flat chain.
bool continues_chain(const Node* parent, const Node* child);

// True when `parent` and `child` both have two operands and the same kind: the
// same test for the node families (temporal logic, SMT formulas) whose
// printers know which of their kinds chain.
bool same_binary_operator(const Node* parent, const Node* child);

// The operands of `root` in order, each operand that continues the chain
// replaced by its own operands: the terms of a flat sum, the conjuncts of a
// flat conjunction. A node that starts no chain gives its children.
std::vector<Node*> chain_operands(Node* root);

}  // namespace dravo::model
