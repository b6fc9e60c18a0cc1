/*
 * Recognizes a statement that is nothing but a point interval around an assignment of a Boolean or
 * number constant to a fluent whose arguments are objects or such constants, and hands back its
 * parts. plain_start_assignment accepts it at the start anchor and plain_timed_assignment at a
 * numeric time, while PlainStartAssignments remembers the start interval node after its first
 * match.
 */
#include "compilers/start_assignment.hpp"

#include <utility>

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

bool is_number(const Node* e) {
  return e->payload->kind == INTEGER_CONSTANT || e->payload->kind == RATIONAL_CONSTANT;
}

// The time of the point interval and the assignment of a statement made of
// nothing else, assigning a constant value to a plain target; nulls otherwise.
std::pair<Node*, Node*> plain_timed_parts(const model::ExpressionFactory& f, Node* statement) {
  if (!f.is_temporal_expression(statement)) return {nullptr, nullptr};
  Node* interval = statement->children[0];
  Node* body = statement->children[1];
  if (!f.is_point_interval(interval) || !f.is_assign(body) || !is_plain_target(body->children[0]) ||
      !is_constant_value(body->children[1])) {
    return {nullptr, nullptr};
  }
  return {interval->children[0], body};
}

}  // namespace

Node* plain_start_assignment(Environment& env, Node* statement) {
  const model::ExpressionFactory& f = env.expression_factory;
  const auto [time, body] = plain_timed_parts(f, statement);
  return time != nullptr && f.is_start_anchor(time) ? body : nullptr;
}

// Once the start interval node is known, a statement on that same node needs only its body
// checked; any other statement takes the full check, which records its interval on success.
Node* PlainStartAssignments::operator()(Node* statement) {
  if (statement->payload->kind == TEMPORAL_EXPRESSION && statement->children[0] == start_) {
    Node* body = statement->children[1];
    const bool plain = body->payload->kind == ASSIGN && is_plain_target(body->children[0]) &&
                       is_constant_value(body->children[1]);
    return plain ? body : nullptr;
  }
  Node* body = plain_start_assignment(env_, statement);
  if (body != nullptr) start_ = statement->children[0];
  return body;
}

TimedAssignment plain_timed_assignment(Environment& env, Node* statement) {
  const auto [time, body] = plain_timed_parts(env.expression_factory, statement);
  // The time must be an integer or rational constant, not an anchor or another expression.
  if (time == nullptr || !is_number(time)) return {};
  return {time, body};
}

// Examples: at the start anchor, always true; at 0 with value true from PDDL, false; at 0 with
// value 5 from PDDL, true; at 0 from another source, true; at any other time, false.
bool sets_initial_value(const model::ExpressionFactory& f, Node* time, Node* value,
                        bool from_pddl) {
  if (f.is_start_anchor(time)) return true;
  return f.is_zero(time) && !(from_pddl && f.is_boolean_constant(value));
}

}  // namespace dravo
