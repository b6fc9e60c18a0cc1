#pragma once

// Rewrites an expression by replacing parts of it. An identity rebuild with
// two maps, both copied at construction:
//
// - the node map replaces whole nodes: once a node has been rebuilt from its
//   rewritten children, a rebuilt node that is a key is replaced by its image.
//   Keys are compared bottom-up with rebuilt nodes, so a key with children
//   matches only where none of its parts changed first; images are final and
//   are not walked again ({x -> y, y -> x} swaps x and y once).
// - the symbol map replaces the head of applications: a fluent reference, a
//   constant reference or an unresolved symbol whose argument-less form is a
//   key is rebuilt with the image's head and its own rewritten arguments. An
//   unresolved symbol may also map to an instance or parameter reference,
//   which replaces the whole application. Any other image is an InternalError.
//
// `keying_by_walked_node` makes node-map lookups use the walked node instead
// of the rebuilt one.
//
// A subclass may borrow its maps instead (the protected constructor): they
// are then read where they are, must outlive the walker and must not change
// while it is used. The name resolver walks every action with a map of every
// name in scope, which is too big to copy per action.

#include <unordered_map>

#include "expressions/expression_identity.hpp"

namespace dravo::model {

class ExpressionSubstituter : public ExpressionIdentity {
 public:
  using NodeMap = std::unordered_map<Node*, Node*>;

  ExpressionSubstituter(Environment& env, const NodeMap& nodes, const NodeMap& symbols,
                        bool keying_by_walked_node = false)
      : ExpressionIdentity(env),
        own_nodes_(nodes),
        own_symbols_(symbols),
        nodes_(&own_nodes_),
        symbols_(&own_symbols_),
        keying_by_walked_node_(keying_by_walked_node) {}

  Node* walk_unresolved_symbol(Node* e) const override;
  Node* walk_fluent_reference(Node* e) const override;
  Node* walk_constant_reference(Node* e) const override;
  void do_memoize_value(Node* e, Node* value) const override;

 protected:
  struct Borrowed {};
  ExpressionSubstituter(Environment& env, Borrowed, const NodeMap& nodes, const NodeMap& symbols)
      : ExpressionIdentity(env),
        nodes_(&nodes),
        symbols_(&symbols),
        keying_by_walked_node_(false) {}

 private:
  // The application of the image's head to `args`; null when the image is not
  // an unresolved symbol, a fluent reference or a constant reference.
  Node* apply_head(Node* image, const std::vector<Node*>& args) const;
  // The image of `key` in the symbol map, or null.
  Node* symbol_image(Node* key) const;

  NodeMap own_nodes_;
  NodeMap own_symbols_;
  const NodeMap* nodes_;
  const NodeMap* symbols_;
  bool keying_by_walked_node_;
};

}  // namespace dravo::model
