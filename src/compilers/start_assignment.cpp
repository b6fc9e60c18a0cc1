#include "compilers/start_assignment.hpp"

#include "core/environment.hpp"

namespace dravo {

Node* plain_start_assignment(Environment& env, Node* statement) {
  using model::NodeKinds;
  constexpr NodeKinds::KindSet plain =
      NodeKinds::bit(ASSIGN) | NodeKinds::bit(FLUENT_REFERENCE) |
      NodeKinds::bit(INSTANCE_REFERENCE) | NodeKinds::bit(TRUE_CONSTANT) |
      NodeKinds::bit(FALSE_CONSTANT) | NodeKinds::bit(INTEGER_CONSTANT) |
      NodeKinds::bit(RATIONAL_CONSTANT);
  const model::ExpressionFactory& f = env.expression_factory;
  if (!f.is_temporal_expression(statement)) return nullptr;
  Node* interval = statement->children[0];
  Node* body = statement->children[1];
  if (!f.is_point_interval(interval) || !f.is_start_anchor(interval->children[0]) ||
      !f.is_assign(body) || !f.is_fluent_reference(body->children[0])) {
    return nullptr;
  }
  return (env.node_kinds.kinds(body) & ~plain) == 0 ? body : nullptr;
}

}  // namespace dravo
