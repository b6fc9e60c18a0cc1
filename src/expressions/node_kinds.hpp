#pragma once

// The node kinds inside expressions, kept for the life of the environment.
//
// Whole-problem questions (does some statement hold a forall, a contains
// qualifier, the time anchor, an increase?) are asked of the same statements
// many times over: by each step of a compiler chain, by the checks after it,
// and again by a validator's chain. Nodes never change, so the set of kinds
// below each node is worked out once, on the first question that reaches
// it; a later question about any kind costs one look-up per statement. A
// statement added to a problem afterwards is a node like any other: it is
// walked when first asked about, so nothing here can go stale.
//
// The kinds seen below a node follow CheckContainsWalker: a leaf's own kind
// only (the arguments of an unresolved symbol are not consulted), otherwise
// the node's kind and every kind below its children.

#include <cstdint>
#include <memory>

#include "expressions/expression_walker.hpp"

namespace dravo::model {

class NodeKinds {
 public:
  explicit NodeKinds(Environment& env);
  ~NodeKinds();
  NodeKinds(const NodeKinds&) = delete;
  NodeKinds& operator=(const NodeKinds&) = delete;

  // Bit k stands for kind k (a NodeType).
  using KindSet = std::uint64_t;
  static constexpr KindSet bit(NodeType kind) { return KindSet{1} << kind; }

  // Every kind of node in `expression`, the root's own included.
  KindSet kinds(Node* expression) const;
  // Whether `expression` holds a node of `kind` (a NodeType; any other
  // number answers false).
  bool contains(Node* expression, std::int32_t kind) const;

 private:
  class Walker;
  std::unique_ptr<Walker> walker_;
};

}  // namespace dravo::model
