/*
 * The sole builder and inspector of LTL nodes. Operators use fixed payload members, one per kind,
 * and the node store; constants and variable references use payloads interned in maps keyed by
 * value, name or Variable pointer. The is_ tests compare the payload's kind, and the get_
 * accessors check that kind before casting the payload. Copying is deleted because nodes point at
 * payloads owned by this object.
 */
#pragma once

// The only creator of LTL nodes. Every builder returns the canonical node of
// its structure: leaves through one payload per value, name or variable,
// operators through the node store's hash-consing. Nothing is normalised:
// (a & b) and (b & a) are different nodes. Nodes, payloads and variables
// live as long as the factory.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "encoders/ltl_expression.hpp"

namespace dravo::ltl {

class LtlExpressionFactory {
 public:
  LtlExpressionFactory();
  LtlExpressionFactory(const LtlExpressionFactory&) = delete;
  LtlExpressionFactory& operator=(const LtlExpressionFactory&) = delete;
  virtual ~LtlExpressionFactory();

  // Binary builders give two-child nodes. The vector overloads below give one node with all the
  // operands as children.
  Node* make_and(Node* a, Node* b) { return nodes.make_node(&and_, a, b); }
  Node* make_or(Node* a, Node* b) { return nodes.make_node(&or_, a, b); }
  Node* make_times(Node* a, Node* b) { return nodes.make_node(&times_, a, b); }
  Node* make_plus(Node* a, Node* b) { return nodes.make_node(&plus_, a, b); }
  // With n-ary builders, make_and({a, b, c}) is a single three-child node that prints as (a & b &
  // c), and make_and({}) prints as TRUE.
  Node* make_and(const std::vector<Node*>& operands) { return make_n(&and_, operands); }
  Node* make_or(const std::vector<Node*>& operands) { return make_n(&or_, operands); }
  Node* make_times(const std::vector<Node*>& operands) { return make_n(&times_, operands); }
  Node* make_plus(const std::vector<Node*>& operands) { return make_n(&plus_, operands); }
  Node* make_not(Node* a) { return nodes.make_node(&not_, a); }
  Node* make_next(Node* a) { return nodes.make_node(&next_, a); }
  Node* make_x(Node* a) { return nodes.make_node(&x_, a); }
  Node* make_g(Node* a) { return nodes.make_node(&g_, a); }
  Node* make_f(Node* a) { return nodes.make_node(&f_, a); }
  Node* make_imply(Node* a, Node* b) { return nodes.make_node(&imply_, a, b); }
  Node* make_iff(Node* a, Node* b) { return nodes.make_node(&iff_, a, b); }
  Node* make_equals(Node* a, Node* b) { return nodes.make_node(&equals_, a, b); }
  Node* make_lt(Node* a, Node* b) { return nodes.make_node(&lt_, a, b); }
  Node* make_le(Node* a, Node* b) { return nodes.make_node(&le_, a, b); }
  Node* make_gt(Node* a, Node* b) { return nodes.make_node(&gt_, a, b); }
  Node* make_ge(Node* a, Node* b) { return nodes.make_node(&ge_, a, b); }
  Node* make_div(Node* a, Node* b) { return nodes.make_node(&div_, a, b); }
  Node* make_minus(Node* a, Node* b) { return nodes.make_node(&minus_, a, b); }
  Node* make_u(Node* a, Node* b) { return nodes.make_node(&u_, a, b); }
  // There are only two boolean constant nodes, over the true_ and false_ members.
  Node* make_boolean_constant(bool value) { return nodes.make_node(value ? &true_ : &false_); }
  Node* make_rational_constant(const rational& value);
  Node* make_integer_constant(const integer& value);
  Node* make_instance_constant(const std::string& name);
  // times(a, -1)
  Node* make_unary_minus(Node* a);
  // A new variable on every call, even for a name already used.
  Variable* make_variable(const std::string& name, std::shared_ptr<model::TypeBase> type);
  Node* make_variable_reference(Variable* variable);

  bool is_and(Node* e) const { return kind(e) == LTL_AND; }
  bool is_or(Node* e) const { return kind(e) == LTL_OR; }
  bool is_not(Node* e) const { return kind(e) == LTL_NOT; }
  bool is_imply(Node* e) const { return kind(e) == LTL_IMPLY; }
  bool is_iff(Node* e) const { return kind(e) == LTL_IFF; }
  bool is_equals(Node* e) const { return kind(e) == LTL_EQUALS; }
  bool is_lt(Node* e) const { return kind(e) == LTL_LT; }
  bool is_le(Node* e) const { return kind(e) == LTL_LE; }
  bool is_gt(Node* e) const { return kind(e) == LTL_GT; }
  bool is_ge(Node* e) const { return kind(e) == LTL_GE; }
  bool is_times(Node* e) const { return kind(e) == LTL_TIMES; }
  bool is_plus(Node* e) const { return kind(e) == LTL_PLUS; }
  bool is_div(Node* e) const { return kind(e) == LTL_DIV; }
  bool is_minus(Node* e) const { return kind(e) == LTL_MINUS; }
  bool is_next(Node* e) const { return kind(e) == LTL_NEXT; }
  bool is_x(Node* e) const { return kind(e) == LTL_X; }
  bool is_g(Node* e) const { return kind(e) == LTL_G; }
  bool is_f(Node* e) const { return kind(e) == LTL_F; }
  bool is_u(Node* e) const { return kind(e) == LTL_U; }
  bool is_rational_constant(Node* e) const { return kind(e) == LTL_RATIONAL_CONSTANT; }
  bool is_integer_constant(Node* e) const { return kind(e) == LTL_INTEGER_CONSTANT; }
  bool is_instance_constant(Node* e) const { return kind(e) == LTL_INSTANCE_CONSTANT; }
  bool is_variable_reference(Node* e) const { return kind(e) == LTL_VARIABLE_REFERENCE; }
  bool is_boolean_constant(Node* e) const { return kind(e) == LTL_TRUE || kind(e) == LTL_FALSE; }
  // This test relies on the LtlKind order: kinds 14 to 18 are TRUE, FALSE, rational, integer and
  // instance. Kind 19, a variable reference, is not a constant. Reordering the enum changes this
  // test.
  bool is_constant(Node* e) const {
    return kind(e) >= LTL_TRUE && kind(e) <= LTL_INSTANCE_CONSTANT;
  }
  // An integer or rational constant equal to 0.
  bool is_zero(Node* e) const;

  // InvalidParameterError on a node of another kind.
  Variable* get_variable_from_reference(Node* e) const;
  bool get_boolean_constant(Node* e) const;
  const rational& get_rational_constant(Node* e) const;
  const integer& get_integer_constant(Node* e) const;
  const std::string& get_instance_constant(Node* e) const;

 private:
  // Every node's payload is an LtlExpressionPayload or a subclass, so the payload kind is an
  // LtlKind.
  static std::int32_t kind(Node* e) { return e->payload->kind; }
  Node* make_n(LtlExpressionPayload* payload, const std::vector<Node*>& operands) {
    return nodes.make_node(payload, operands.data(), operands.size());
  }

  // Destroyed last, after the payloads its nodes point to.
  NodeManager nodes;
  // The rational and integer payloads are keyed in std::map, which needs an ordering on those
  // number types.
  std::map<rational, std::unique_ptr<RationalPayload>> rationals;
  std::map<integer, std::unique_ptr<IntegerPayload>> integers;
  std::unordered_map<std::string, std::unique_ptr<InstancePayload>> instances;
  // Variable payloads are keyed by Variable address, not by name, matching make_variable's one
  // object per call.
  std::unordered_map<Variable*, std::unique_ptr<VariablePayload>> variable_payloads;
  std::vector<std::unique_ptr<Variable>> variables;
  // These operator payloads are data members, so operator nodes of one kind share one payload, and
  // the factory must outlive those nodes.
  LtlExpressionPayload and_{LTL_AND}, or_{LTL_OR}, not_{LTL_NOT}, imply_{LTL_IMPLY}, iff_{LTL_IFF},
      equals_{LTL_EQUALS}, lt_{LTL_LT}, le_{LTL_LE}, gt_{LTL_GT}, ge_{LTL_GE}, times_{LTL_TIMES},
      plus_{LTL_PLUS}, div_{LTL_DIV}, minus_{LTL_MINUS}, true_{LTL_TRUE}, false_{LTL_FALSE},
      next_{LTL_NEXT}, x_{LTL_X}, g_{LTL_G}, f_{LTL_F}, u_{LTL_U};
};

}  // namespace dravo::ltl
