#include "compilers/start_assignment.hpp"

#include "core/environment.hpp"

namespace dravo {

namespace {

bool is_constant_value(const Node* e) {
  const auto kind = e->payload->kind;
  return kind == TRUE_CONSTANT || kind == FALSE_CONSTANT || kind == INTEGER_CONSTANT ||
         kind == RATIONAL_CONSTANT;
}

// A fluent applied to objects and constant values only.
bool is_plain_target(const Node* e) {
  if (e->payload->kind != FLUENT_REFERENCE) return false;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    const Node* argument = e->children[i];
    if (argument->payload->kind != INSTANCE_REFERENCE && !is_constant_value(argument)) return false;
  }
  return true;
}

}  // namespace

Node* plain_start_assignment(Environment& env, Node* statement) {
  const model::ExpressionFactory& f = env.expression_factory;
  if (!f.is_temporal_expression(statement)) return nullptr;
  Node* interval = statement->children[0];
  Node* body = statement->children[1];
  if (!f.is_point_interval(interval) || !f.is_start_anchor(interval->children[0]) ||
      !f.is_assign(body)) {
    return nullptr;
  }
  return is_plain_target(body->children[0]) && is_constant_value(body->children[1]) ? body
                                                                                    : nullptr;
}

}  // namespace dravo
