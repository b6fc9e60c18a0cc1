/*
 * Reads one assignment effect out of a statement that may be timed, and decides whether a
 * top-level statement may be a condition by finding the first assignment in it.
 */
#include "compilers/effect.hpp"

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"

namespace dravo {

namespace {

// An assignment to the duration constrains the action's length and is not an effect.
bool is_value_assignment(model::ExpressionFactory& factory, Node* body) {
  return factory.is_assign(body) && !factory.is_duration_anchor(body->children[0]);
}

}  // namespace

std::shared_ptr<Effect> get_effect(model::ExpressionFactory& factory, Node* expression,
                                   std::shared_ptr<model::ActionImpl> action) {
  Node* body = expression;
  Node* time = nullptr;
  if (factory.is_temporal_expression(expression)) {
    body = expression->children[1];
    // Checked before the interval, so a non-assignment over a proper interval yields no effect
    // instead of throwing.
    if (!is_value_assignment(factory, body)) return nullptr;
    Node* interval = expression->children[0];
    if (!factory.is_point_interval(interval)) {
      throw InternalError("Found an effect over a non-punctual interval");
    }
    time = interval->children[0];
  } else {
    if (!is_value_assignment(factory, body)) return nullptr;
    // An untimed assignment takes effect at the start.
    time = factory.make_start_anchor();
  }
  Node* target = body->children[0];
  if (!factory.is_fluent_reference(target)) {
    throw InternalError("Found an unknown effect kind: ") << print_expression(expression);
  }
  auto effect = std::make_shared<Effect>();
  effect->time = time;
  effect->fluent = factory.get_fluent_from_reference(target);
  effect->value = body->children[1];
  effect->action = std::move(action);
  effect->args.assign(target->children, target->children + target->n);
  return effect;
}

bool may_be_condition(model::ExpressionFactory& factory, Node* statement) {
  // A timed assignment, the shape of every initial value, is answered
  // without a walk: its body is the first node the walk below would meet.
  if (factory.is_temporal_expression(statement)) {
    Node* body = statement->children[1];
    if (factory.is_assign(body)) return factory.is_duration_anchor(body->children[0]);
  }
  std::vector<Node*> stack{statement};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    if (factory.is_assign(node)) return factory.is_duration_anchor(node->children[0]);
    // Children are pushed in order and popped last first, so the last operand is searched first:
    // in and(duration := 3, f := 1) the fluent assignment decides, and the answer is false.
    for (std::uint64_t i = 0; i < node->n; ++i) stack.push_back(node->children[i]);
  }
  // No assignment anywhere means a plain condition.
  return true;
}

}  // namespace dravo
