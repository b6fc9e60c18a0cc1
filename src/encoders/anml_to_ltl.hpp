#pragma once

// Translation of model expressions into LTL nodes. AnmlToSmv maps each
// operator to the SMV operator of the same meaning; AnmlToLtl, the encoder's
// translator, resolves fluents, instances and the time anchors through the
// encoder's variables, seen from one action (or from the top level). Kinds
// that have no SMV form (sets, quantifiers, effects other than assignments,
// intervals, ...) raise InternalError with an empty message.

#include <memory>

#include "core/environment.hpp"
#include "encoders/ltl_expression_factory.hpp"
#include "expressions/expression_walker.hpp"

namespace dravo::model {
class ActionImpl;
}

namespace dravo::ltl {

class LtlEncoder;

class AnmlToSmv : public model::ExpressionWalker<Node*> {
 public:
  AnmlToSmv(Environment& env, LtlExpressionFactory& ltl);

  Node* walk_and(Node* e) const override;
  Node* walk_or(Node* e) const override;
  Node* walk_not(Node* e) const override;
  Node* walk_imply(Node* e) const override;
  Node* walk_iff(Node* e) const override;
  Node* walk_equals(Node* e) const override;
  Node* walk_lt(Node* e) const override;
  Node* walk_le(Node* e) const override;
  Node* walk_gt(Node* e) const override;
  Node* walk_ge(Node* e) const override;
  Node* walk_times(Node* e) const override;
  Node* walk_plus(Node* e) const override;
  Node* walk_div(Node* e) const override;
  Node* walk_minus(Node* e) const override;
  Node* walk_sqrt(Node* e) const override;
  Node* walk_in(Node* e) const override;
  Node* walk_subset(Node* e) const override;
  Node* walk_union(Node* e) const override;
  Node* walk_intersection(Node* e) const override;
  Node* walk_difference(Node* e) const override;
  Node* walk_assign(Node* e) const override;
  Node* walk_increase(Node* e) const override;
  Node* walk_decrease(Node* e) const override;
  Node* walk_in_assign(Node* e) const override;
  Node* walk_interval(Node* e) const override;
  Node* walk_temporal_expression(Node* e) const override;
  Node* walk_start(Node* e) const override;
  Node* walk_end(Node* e) const override;
  Node* walk_duration(Node* e) const override;
  Node* walk_time(Node* e) const override;
  Node* walk_true(Node* e) const override;
  Node* walk_false(Node* e) const override;
  Node* walk_rational_constant(Node* e) const override;
  Node* walk_set_constant(Node* e) const override;
  Node* walk_integer_constant(Node* e) const override;
  Node* walk_dot(Node* e) const override;
  Node* walk_forall(Node* e) const override;
  Node* walk_unresolved_symbol(Node* e) const override;
  Node* walk_fluent_reference(Node* e) const override;
  Node* walk_constant_reference(Node* e) const override;
  Node* walk_parameter_reference(Node* e) const override;
  Node* walk_instance_reference(Node* e) const override;
  Node* walk_label_reference(Node* e) const override;
  Node* walk_contains(Node* e) const override;
  Node* walk_action_status_is(Node* e) const override;

 protected:
  // The translated operand i of e.
  Node* operand(Node* e, std::uint64_t i) const { return memoized_value(e->children[i]); }

  model::ExpressionFactory* expressions;
  LtlExpressionFactory* ltl;

 private:
  using Combine = Node* (LtlExpressionFactory::*)(Node*, Node*);
  // Left-nested fold of all operands; `neutral` for none.
  Node* fold(Node* e, Combine combine, Node* neutral) const;
};

class AnmlToLtl : public AnmlToSmv {
 public:
  // `action` is empty for the translator of top-level statements.
  AnmlToLtl(Environment& env, LtlEncoder& encoder, std::shared_ptr<model::ActionImpl> action);

  Node* walk_start(Node* e) const override;
  Node* walk_end(Node* e) const override;
  Node* walk_duration(Node* e) const override;
  Node* walk_fluent_reference(Node* e) const override;
  Node* walk_instance_reference(Node* e) const override;

 private:
  LtlEncoder* encoder;
  std::shared_ptr<model::ActionImpl> action;
};

}  // namespace dravo::ltl
