#pragma once

// The expression factory: the only creator of model expression nodes.
//
// Every builder returns the canonical node of its structure, so the same
// arguments always give the same pointer. Payloads are interned (one per
// operator kind and per leaf value) before the node store is asked, which is
// what makes payload-pointer equality value equality. Builders check nothing
// (except make_in_assign): typing is the type checker's job.
//
// Nodes and payloads live until the factory, and so the environment, dies.

#include <memory>
#include <string>
#include <vector>

#include "core/env_object.hpp"
#include "expressions/expression.hpp"
#include "expressions/node.hpp"

namespace dravo::model {

class ExpressionFactory : public EnvObject {
 public:
  explicit ExpressionFactory(Environment& env);
  ExpressionFactory(const ExpressionFactory&) = delete;
  ExpressionFactory& operator=(const ExpressionFactory&) = delete;
  ~ExpressionFactory() override;

  // ---- Value and reference leaves -------------------------------------------
  Node* make_rational_constant(const rational& value);
  Node* make_integer_constant(const integer& value);
  Node* make_boolean_constant(bool value);
  Node* make_unresolved_symbol(const std::string& name, const std::vector<Node*>& args);
  // The unresolved symbol of `symbol`'s name applied to `args`: the same node
  // as make_unresolved_symbol(its name, args), without looking the name up.
  Node* make_unresolved_symbol_like(Node* symbol, const std::vector<Node*>& args);
  Node* make_label_reference(const std::string& label);
  // `expression` may be null: the qualifier then has the interval as only child.
  Node* make_contains(Node* interval, Node* expression, const std::string& label);
  Node* make_fluent_reference(const std::shared_ptr<FluentImpl>& fluent,
                              const std::vector<Node*>& args);
  // The fluent of `reference` applied to `args`: the same node as
  // make_fluent_reference(its fluent, args), without looking the fluent up.
  Node* make_fluent_reference_like(Node* reference, const std::vector<Node*>& args);
  Node* make_constant_reference(const std::shared_ptr<ConstantImpl>& constant,
                                const std::vector<Node*>& args);
  Node* make_parameter_reference(const std::shared_ptr<ParameterImpl>& parameter);
  Node* make_instance_reference(const std::shared_ptr<InstanceImpl>& instance);
  Node* make_action_status_is(const std::shared_ptr<InstanceImpl>& instance,
                              const std::shared_ptr<ActionImpl>& action, const std::string& status);
  Node* make_action_status_is(const std::shared_ptr<ActionImpl>& action, const std::string& status);
  Node* make_forall(const std::vector<std::shared_ptr<ParameterImpl>>& parameters,
                    const std::vector<Node*>& body);

  // ---- Operators --------------------------------------------------------------
  Node* make_and(Node* a, Node* b);
  Node* make_and(const std::vector<Node*>& operands);
  Node* make_or(Node* a, Node* b);
  Node* make_or(const std::vector<Node*>& operands);
  Node* make_not(Node* a);
  Node* make_imply(Node* a, Node* b);
  Node* make_equals(Node* a, Node* b);
  Node* make_iff(Node* a, Node* b);
  Node* make_lt(Node* a, Node* b);
  Node* make_le(Node* a, Node* b);
  Node* make_gt(Node* a, Node* b);
  Node* make_ge(Node* a, Node* b);
  Node* make_times(Node* a, Node* b);
  Node* make_times(const std::vector<Node*>& factors);
  Node* make_plus(Node* a, Node* b);
  Node* make_plus(const std::vector<Node*>& addends);
  Node* make_div(Node* a, Node* b);
  Node* make_minus(Node* a, Node* b);
  // times(a, -1)
  Node* make_unary_minus(Node* a);
  // `digits` is the precision in decimal digits.
  Node* make_sqrt(Node* x, Node* digits);
  Node* make_assign(Node* target, Node* value);
  Node* make_increase(Node* target, Node* amount);
  Node* make_decrease(Node* target, Node* amount);
  // Requires the duration anchor and a closed interval; throws InternalError otherwise.
  Node* make_in_assign(Node* duration, Node* interval);
  Node* make_open_interval(Node* lower, Node* upper);
  Node* make_closed_interval(Node* lower, Node* upper);
  Node* make_left_open_interval(Node* lower, Node* upper);
  Node* make_right_open_interval(Node* lower, Node* upper);
  // The closed instant [t]: one child.
  Node* make_point_interval(Node* t);
  Node* make_temporal_expression(Node* qualifier, Node* expression);
  Node* make_start_anchor();
  Node* make_end_anchor();
  Node* make_duration_anchor();
  Node* make_time_anchor();
  Node* make_scoping(Node* scope, Node* member);
  Node* make_in(Node* element, Node* set);
  Node* make_subset(Node* a, Node* b);
  Node* make_union(Node* a, Node* b);
  Node* make_intersection(Node* a, Node* b);
  Node* make_difference(Node* a, Node* b);
  Node* make_set_constant(const std::vector<Node*>& elements);

  // ---- Kind tests (never fail) -----------------------------------------------
  bool is_and(Node* e) const { return kind(e) == AND; }
  bool is_or(Node* e) const { return kind(e) == OR; }
  bool is_not(Node* e) const { return kind(e) == NOT; }
  bool is_imply(Node* e) const { return kind(e) == IMPLY; }
  bool is_equals(Node* e) const { return kind(e) == EQUALS; }
  bool is_iff(Node* e) const { return kind(e) == IFF; }
  bool is_lt(Node* e) const { return kind(e) == LT; }
  bool is_le(Node* e) const { return kind(e) == LE; }
  bool is_gt(Node* e) const { return kind(e) == GT; }
  bool is_ge(Node* e) const { return kind(e) == GE; }
  bool is_times(Node* e) const { return kind(e) == TIMES; }
  bool is_plus(Node* e) const { return kind(e) == PLUS; }
  bool is_div(Node* e) const { return kind(e) == DIV; }
  bool is_minus(Node* e) const { return kind(e) == MINUS; }
  bool is_sqrt(Node* e) const { return kind(e) == SQRT; }
  bool is_assign(Node* e) const { return kind(e) == ASSIGN; }
  bool is_increase(Node* e) const { return kind(e) == INCREASE; }
  bool is_decrease(Node* e) const { return kind(e) == DECREASE; }
  bool is_in_assign(Node* e) const { return kind(e) == IN_ASSIGN; }
  bool is_open_interval(Node* e) const { return is_interval_with(e, false, false); }
  // Also true for a point interval.
  bool is_closed_interval(Node* e) const { return is_interval_with(e, true, true); }
  bool is_left_open_interval(Node* e) const { return is_interval_with(e, false, true); }
  bool is_right_open_interval(Node* e) const { return is_interval_with(e, true, false); }
  bool is_point_interval(Node* e) const { return is_closed_interval(e) && e->n == 1; }
  bool is_temporal_expression(Node* e) const { return kind(e) == TEMPORAL_EXPRESSION; }
  bool is_start_anchor(Node* e) const { return kind(e) == START_ANCHOR; }
  bool is_end_anchor(Node* e) const { return kind(e) == END_ANCHOR; }
  bool is_duration_anchor(Node* e) const { return kind(e) == DURATION_ANCHOR; }
  bool is_time_anchor(Node* e) const { return kind(e) == TIME_ANCHOR; }
  bool is_scoping(Node* e) const { return kind(e) == SCOPING; }
  bool is_boolean_constant(Node* e) const {
    return kind(e) == TRUE_CONSTANT || kind(e) == FALSE_CONSTANT;
  }
  bool is_rational_constant(Node* e) const { return kind(e) == RATIONAL_CONSTANT; }
  bool is_integer_constant(Node* e) const { return kind(e) == INTEGER_CONSTANT; }
  // Truth values, numbers and set constants (not references to constants).
  bool is_constant(Node* e) const {
    return is_boolean_constant(e) || is_rational_constant(e) || is_integer_constant(e) ||
           is_set_constant(e);
  }
  bool is_unresolved_symbol(Node* e) const { return kind(e) == UNRESOLVED_SYMBOL; }
  bool is_fluent_reference(Node* e) const { return kind(e) == FLUENT_REFERENCE; }
  bool is_constant_reference(Node* e) const { return kind(e) == CONSTANT_REFERENCE; }
  bool is_parameter_reference(Node* e) const { return kind(e) == PARAMETER_REFERENCE; }
  bool is_instance_reference(Node* e) const { return kind(e) == INSTANCE_REFERENCE; }
  bool is_label_reference(Node* e) const { return kind(e) == LABEL_REFERENCE; }
  bool is_action_status_is(Node* e) const { return kind(e) == ACTION_STATUS_IS; }
  bool is_contains(Node* e) const { return kind(e) == CONTAINS; }
  bool is_in(Node* e) const { return kind(e) == IN; }
  bool is_subset(Node* e) const { return kind(e) == SUBSET; }
  bool is_union(Node* e) const { return kind(e) == UNION; }
  bool is_intersection(Node* e) const { return kind(e) == INTERSECTION; }
  bool is_difference(Node* e) const { return kind(e) == DIFFERENCE; }
  bool is_set_constant(Node* e) const { return kind(e) == SET_CONSTANT; }
  bool is_forall(Node* e) const { return kind(e) == FORALL; }
  // The integer 0 or the rational 0.
  bool is_zero(Node* e) const;

  // ---- Accessors: InvalidParameterError on a wrong kind, InternalError on a
  // dead model object. References point into payloads and live as long as the factory.
  bool get_boolean_constant(Node* e) const;
  const integer& get_integer_constant(Node* e) const;
  const rational& get_rational_constant(Node* e) const;
  std::shared_ptr<FluentImpl> get_fluent_from_reference(Node* e) const;
  std::shared_ptr<ConstantImpl> get_constant_from_reference(Node* e) const;
  std::shared_ptr<ParameterImpl> get_parameter_from_reference(Node* e) const;
  std::shared_ptr<InstanceImpl> get_instance_from_reference(Node* e) const;
  std::string get_name_from_unresolved_symbol(Node* e) const;
  const std::string& get_name_from_label_reference(Node* e) const;
  const std::string& get_label_from_contains(Node* e) const;
  // Empty when the node names no instance.
  std::shared_ptr<InstanceImpl> get_instance_from_action_status_is(Node* e) const;
  std::shared_ptr<ActionImpl> get_action_from_action_status_is(Node* e) const;
  const std::string& get_status_from_action_status_is(Node* e) const;
  const std::vector<std::shared_ptr<ParameterImpl>>& get_parameters_from_forall(Node* e) const;

  // Number of distinct nodes created so far.
  std::uint64_t node_count() const { return manager_.size(); }
  // Room for `count` more nodes: a caller about to make many nodes at once
  // spares the store the moves of its table on the way.
  void reserve_nodes(std::uint64_t count) { manager_.reserve(count); }
  // Ids set aside for nodes made later, or never (NodeManager).
  std::uint64_t reserve_node_ids(std::uint64_t count) { return manager_.reserve_ids(count); }
  const IdReservations* keep_reservations(std::unique_ptr<const IdReservations> reservations) {
    return manager_.keep_reservations(std::move(reservations));
  }
  // The assignment of `value` to `target` and the temporal expression of
  // `body` at `qualifier`: whether they exist, or have an id set aside.
  bool knows_assign(Node* target, Node* value) const {
    Node* children[] = {target, value};
    return knows(&assign_, children);
  }
  bool knows_temporal_expression(Node* qualifier, Node* body) const {
    Node* children[] = {qualifier, body};
    return knows(&temporal_expression_, children);
  }

 private:
  struct PayloadCaches;

  static std::int32_t kind(Node* e) { return e->payload->kind; }
  static bool is_interval_with(Node* e, bool left_closed, bool right_closed) {
    if (kind(e) != INTERVAL) return false;
    auto* payload = static_cast<IntervalPayload*>(e->payload);
    return payload->left_closed == left_closed && payload->right_closed == right_closed;
  }
  bool knows(const Payload* payload, Node* const (&children)[2]) const {
    return manager_.find(payload, children, 2) != nullptr ||
           manager_.reserved_id(payload, children, 2) != IdReservations::kNone;
  }
  Node* make(Payload* payload, const std::vector<Node*>& children) {
    return manager_.make_node(payload, children.data(), children.size());
  }

  // Destroyed last, after every payload the nodes point to.
  NodeManager manager_;
  std::unique_ptr<PayloadCaches> caches_;

  // Fixed payloads, one per operator kind.
  TemporalAnchorPayload start_{START_ANCHOR}, end_{END_ANCHOR}, duration_{DURATION_ANCHOR},
      time_{TIME_ANCHOR};
  ExpressionPayload and_{AND}, or_{OR}, not_{NOT}, imply_{IMPLY}, iff_{IFF}, equals_{EQUALS},
      lt_{LT}, le_{LE}, gt_{GT}, ge_{GE}, times_{TIMES}, plus_{PLUS}, div_{DIV}, minus_{MINUS},
      sqrt_{SQRT}, in_{IN}, subset_{SUBSET}, union_{UNION}, intersection_{INTERSECTION},
      difference_{DIFFERENCE}, assign_{ASSIGN}, increase_{INCREASE}, decrease_{DECREASE},
      in_assign_{IN_ASSIGN};
  IntervalPayload open_interval_{false, false}, closed_interval_{true, true},
      left_open_interval_{false, true}, right_open_interval_{true, false};
  ExpressionPayload temporal_expression_{TEMPORAL_EXPRESSION}, scoping_{SCOPING},
      true_{TRUE_CONSTANT}, false_{FALSE_CONSTANT}, set_constant_{SET_CONSTANT};
};

}  // namespace dravo::model
