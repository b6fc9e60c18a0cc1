#include "expressions/node_kinds.hpp"

#include "expressions/expression_walker_impl.hpp"

namespace dravo::model {

template class ExpressionWalker<std::uint64_t>;

namespace {

using KindSet = NodeKinds::KindSet;

static_assert(NODE_TYPE_COUNT <= 64, "one bit per node kind");

KindSet kind_bit(const Node* e) {
  return KindSet{1} << static_cast<std::uint32_t>(e->payload->kind);
}

}  // namespace

// One bit per kind; a node's set is its own kind plus its children's sets.
class NodeKinds::Walker : public ExpressionWalker<KindSet> {
 public:
  explicit Walker(Environment& env) : ExpressionWalker<KindSet>(env) {}

  KindSet with_children(Node* e) const {
    KindSet kinds = kind_bit(e);
    for (std::uint64_t i = 0; i < e->n; ++i) kinds |= memoized_value(e->children[i]);
    return kinds;
  }

  KindSet walk_and(Node* e) const override { return with_children(e); }
  KindSet walk_or(Node* e) const override { return with_children(e); }
  KindSet walk_not(Node* e) const override { return with_children(e); }
  KindSet walk_imply(Node* e) const override { return with_children(e); }
  KindSet walk_iff(Node* e) const override { return with_children(e); }
  KindSet walk_equals(Node* e) const override { return with_children(e); }
  KindSet walk_lt(Node* e) const override { return with_children(e); }
  KindSet walk_le(Node* e) const override { return with_children(e); }
  KindSet walk_gt(Node* e) const override { return with_children(e); }
  KindSet walk_ge(Node* e) const override { return with_children(e); }
  KindSet walk_times(Node* e) const override { return with_children(e); }
  KindSet walk_plus(Node* e) const override { return with_children(e); }
  KindSet walk_div(Node* e) const override { return with_children(e); }
  KindSet walk_minus(Node* e) const override { return with_children(e); }
  KindSet walk_sqrt(Node* e) const override { return with_children(e); }
  KindSet walk_in(Node* e) const override { return with_children(e); }
  KindSet walk_subset(Node* e) const override { return with_children(e); }
  KindSet walk_union(Node* e) const override { return with_children(e); }
  KindSet walk_intersection(Node* e) const override { return with_children(e); }
  KindSet walk_difference(Node* e) const override { return with_children(e); }
  KindSet walk_assign(Node* e) const override { return with_children(e); }
  KindSet walk_increase(Node* e) const override { return with_children(e); }
  KindSet walk_decrease(Node* e) const override { return with_children(e); }
  KindSet walk_in_assign(Node* e) const override { return with_children(e); }
  KindSet walk_interval(Node* e) const override { return with_children(e); }
  KindSet walk_temporal_expression(Node* e) const override { return with_children(e); }
  KindSet walk_dot(Node* e) const override { return with_children(e); }
  KindSet walk_forall(Node* e) const override { return with_children(e); }
  KindSet walk_set_constant(Node* e) const override { return with_children(e); }
  KindSet walk_fluent_reference(Node* e) const override { return with_children(e); }
  KindSet walk_constant_reference(Node* e) const override { return with_children(e); }
  KindSet walk_contains(Node* e) const override { return with_children(e); }

  KindSet walk_start(Node* e) const override { return kind_bit(e); }
  KindSet walk_end(Node* e) const override { return kind_bit(e); }
  KindSet walk_duration(Node* e) const override { return kind_bit(e); }
  KindSet walk_time(Node* e) const override { return kind_bit(e); }
  KindSet walk_true(Node* e) const override { return kind_bit(e); }
  KindSet walk_false(Node* e) const override { return kind_bit(e); }
  KindSet walk_rational_constant(Node* e) const override { return kind_bit(e); }
  KindSet walk_integer_constant(Node* e) const override { return kind_bit(e); }
  KindSet walk_unresolved_symbol(Node* e) const override { return kind_bit(e); }
  KindSet walk_parameter_reference(Node* e) const override { return kind_bit(e); }
  KindSet walk_instance_reference(Node* e) const override { return kind_bit(e); }
  KindSet walk_label_reference(Node* e) const override { return kind_bit(e); }
  KindSet walk_action_status_is(Node* e) const override { return kind_bit(e); }
};

NodeKinds::NodeKinds(Environment& env) : walker_(std::make_unique<Walker>(env)) {}

NodeKinds::~NodeKinds() = default;

NodeKinds::KindSet NodeKinds::kinds(Node* expression) const {
  return (*walker_)(expression);
}

bool NodeKinds::contains(Node* expression, std::int32_t kind) const {
  if (kind < 0 || static_cast<std::uint32_t>(kind) >= NODE_TYPE_COUNT) return false;
  return (kinds(expression) >> kind) & 1U;
}

}  // namespace dravo::model
