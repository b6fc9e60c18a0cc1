/*
 * Rewrites the heads of applications through the symbol map and replaces rebuilt nodes through the
 * node map. Each reference walk first builds the argument-less form of the walked node and looks
 * it up; a hit puts the image's head over the walked node's rewritten arguments, and a miss
 * rebuilds the node with those arguments. The node map is applied only as values are stored, so it
 * acts on every node kind.
 */
#include "expressions/expression_substituter.hpp"

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"

namespace dravo::model {

Node* ExpressionSubstituter::symbol_image(Node* key) const {
  auto found = symbols_->find(key);
  return found == symbols_->end() ? nullptr : found->second;
}

Node* ExpressionSubstituter::apply_head(Node* image, const std::vector<Node*>& args) const {
  ExpressionFactory& f = factory();
  // For fluent and constant images only the referenced object is kept, so any arguments of the
  // image itself are replaced by args.
  if (f.is_unresolved_symbol(image)) return f.make_unresolved_symbol_like(image, args);
  if (f.is_fluent_reference(image)) {
    return f.make_fluent_reference(f.get_fluent_from_reference(image), args);
  }
  if (f.is_constant_reference(image)) {
    return f.make_constant_reference(f.get_constant_from_reference(image), args);
  }
  return nullptr;
}

Node* ExpressionSubstituter::walk_fluent_reference(Node* e) const {
  ExpressionFactory& f = factory();
  auto fluent = f.get_fluent_from_reference(e);
  std::vector<Node*> args = children_values(e);
  // The lookup compares pointers, so this argument-less node must be the very node used as the
  // key.
  if (Node* image = symbol_image(f.make_fluent_reference(fluent, {}))) {
    if (Node* result = apply_head(image, args)) return result;
    throw InternalError("");
  }
  return f.make_fluent_reference(fluent, args);
}

Node* ExpressionSubstituter::walk_constant_reference(Node* e) const {
  ExpressionFactory& f = factory();
  auto constant = f.get_constant_from_reference(e);
  std::vector<Node*> args = children_values(e);
  if (Node* image = symbol_image(f.make_constant_reference(constant, {}))) {
    if (Node* result = apply_head(image, args)) return result;
    throw InternalError("");
  }
  return f.make_constant_reference(constant, args);
}

Node* ExpressionSubstituter::walk_unresolved_symbol(Node* e) const {
  ExpressionFactory& f = factory();
  std::vector<Node*> args = children_values(e);
  if (Node* image = symbol_image(f.make_unresolved_symbol_like(e, {}))) {
    if (Node* result = apply_head(image, args)) return result;
    // An instance or parameter reference stands for itself (the one node of
    // its object); reading the object still fails for one that has died.
    if (f.is_instance_reference(image)) {
      f.get_instance_from_reference(image);
      return image;
    }
    if (f.is_parameter_reference(image)) {
      f.get_parameter_from_reference(image);
      return image;
    }
    throw InternalError("");
  }
  return f.make_unresolved_symbol_like(e, args);
}

void ExpressionSubstituter::do_memoize_value(Node* e, Node* value) const {
  // When keying by the walked node, e is looked up before its children were rewritten, so a key
  // whose parts changed still matches.
  auto found = nodes_->find(keying_by_walked_node_ ? e : value);
  ExpressionIdentity::do_memoize_value(e, found == nodes_->end() ? value : found->second);
}

}  // namespace dravo::model
