/*
 * Implements a constant's value table. A ground-value test decides when a lookup may fall back to
 * shorter argument prefixes, and substitution rebuilds the table entry by entry through one
 * substituter.
 */
#include "model/function_value.hpp"

#include "expressions/expression_substituter.hpp"

namespace dravo::model {

namespace {

// Only literal constants and object references count as ground; any other node, such as a
// variable, turns the prefix fallback off for the whole tuple.
bool is_ground_value(const Node* node) {
  switch (node->payload->kind) {
    case TRUE_CONSTANT:
    case FALSE_CONSTANT:
    case RATIONAL_CONSTANT:
    case INTEGER_CONSTANT:
    case INSTANCE_REFERENCE:
      return true;
    default:
      return false;
  }
}

}  // namespace

FunctionValueImpl::FunctionValueImpl(Node* default_value) {
  table.emplace(Tuple{}, default_value);
}

Node* FunctionValueImpl::default_value() const {
  auto entry = table.find(Tuple{});
  return entry == table.end() ? nullptr : entry->second;
}

Node* FunctionValueImpl::assignment(const Tuple& args) const {
  if (auto entry = table.find(args); entry != table.end()) return entry->second;
  // An empty tuple missing from the table means no default was set.
  if (args.empty()) return nullptr;
  for (const Node* arg : args) {
    if (arg == nullptr || !is_ground_value(arg)) return nullptr;
  }
  // For args (a, b, c) with no exact entry, the loop tries (a, b), then (a), then the empty tuple,
  // which holds the default when one was set.
  Tuple prefix(args.begin(), args.end() - 1);
  while (true) {
    if (auto entry = table.find(prefix); entry != table.end()) return entry->second;
    if (prefix.empty()) return nullptr;
    prefix.pop_back();
  }
}

std::shared_ptr<FunctionValueImpl> substitute_function_value(
    Environment& env, const std::shared_ptr<FunctionValueImpl>& value,
    const std::unordered_map<Node*, Node*>& substitution) {
  if (!value) return nullptr;
  ExpressionSubstituter substituter(env, substitution, {}, false);
  auto result = std::make_shared<FunctionValueImpl>();
  for (const auto& [args, image] : value->assignments()) {
    FunctionValueImpl::Tuple new_args;
    new_args.reserve(args.size());
    for (Node* arg : args) new_args.push_back(substituter(arg));
    result->add_assignment(new_args, substituter(image));
  }
  return result;
}

}  // namespace dravo::model
