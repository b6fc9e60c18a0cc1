#pragma once

// The hash-consing factory of LTL nodes. It owns every payload, variable and
// node it makes; a node pointer stays valid as long as the factory lives.
// Leaves are interned through one payload per value, name or variable, and
// operator nodes through the node store, so structural equality is pointer
// equality. Operators are not normalised: (a & b) and (b & a) differ.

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

  Node* make_and(Node* a, Node* b);
  Node* make_or(Node* a, Node* b);
  Node* make_times(Node* a, Node* b);
  Node* make_plus(Node* a, Node* b);
  Node* make_and(const std::vector<Node*>& operands);
  Node* make_or(const std::vector<Node*>& operands);
  Node* make_times(const std::vector<Node*>& operands);
  Node* make_plus(const std::vector<Node*>& operands);

  Node* make_not(Node* a);
  Node* make_next(Node* a);
  Node* make_x(Node* a);
  Node* make_g(Node* a);
  Node* make_f(Node* a);

  Node* make_imply(Node* a, Node* b);
  Node* make_iff(Node* a, Node* b);
  Node* make_equals(Node* a, Node* b);
  Node* make_lt(Node* a, Node* b);
  Node* make_le(Node* a, Node* b);
  Node* make_gt(Node* a, Node* b);
  Node* make_ge(Node* a, Node* b);
  Node* make_div(Node* a, Node* b);
  Node* make_minus(Node* a, Node* b);
  Node* make_u(Node* a, Node* b);

  Node* make_boolean_constant(bool value);
  Node* make_rational_constant(const rational& value);
  Node* make_integer_constant(const integer& value);
  Node* make_instance_constant(const std::string& name);
  // a * -1
  Node* make_unary_minus(Node* a);

  // Always a new variable, even for a name in use: unique names are the
  // caller's concern.
  Variable* make_variable(const std::string& name, std::shared_ptr<model::TypeBase> type);
  Node* make_variable_reference(Variable* variable);

  static bool is_and(const Node* e) { return kind(e) == LTL_AND; }
  static bool is_or(const Node* e) { return kind(e) == LTL_OR; }
  static bool is_not(const Node* e) { return kind(e) == LTL_NOT; }
  static bool is_imply(const Node* e) { return kind(e) == LTL_IMPLY; }
  static bool is_iff(const Node* e) { return kind(e) == LTL_IFF; }
  static bool is_equals(const Node* e) { return kind(e) == LTL_EQUALS; }
  static bool is_lt(const Node* e) { return kind(e) == LTL_LT; }
  static bool is_le(const Node* e) { return kind(e) == LTL_LE; }
  static bool is_gt(const Node* e) { return kind(e) == LTL_GT; }
  static bool is_ge(const Node* e) { return kind(e) == LTL_GE; }
  static bool is_times(const Node* e) { return kind(e) == LTL_TIMES; }
  static bool is_plus(const Node* e) { return kind(e) == LTL_PLUS; }
  static bool is_div(const Node* e) { return kind(e) == LTL_DIV; }
  static bool is_minus(const Node* e) { return kind(e) == LTL_MINUS; }
  static bool is_next(const Node* e) { return kind(e) == LTL_NEXT; }
  static bool is_x(const Node* e) { return kind(e) == LTL_X; }
  static bool is_g(const Node* e) { return kind(e) == LTL_G; }
  static bool is_f(const Node* e) { return kind(e) == LTL_F; }
  static bool is_u(const Node* e) { return kind(e) == LTL_U; }
  static bool is_rational_constant(const Node* e) { return kind(e) == LTL_RATIONAL_CONSTANT; }
  static bool is_integer_constant(const Node* e) { return kind(e) == LTL_INTEGER_CONSTANT; }
  static bool is_instance_constant(const Node* e) { return kind(e) == LTL_INSTANCE_CONSTANT; }
  static bool is_variable_reference(const Node* e) { return kind(e) == LTL_VARIABLE_REFERENCE; }
  static bool is_boolean_constant(const Node* e) {
    return kind(e) == LTL_TRUE || kind(e) == LTL_FALSE;
  }
  static bool is_constant(const Node* e) {
    return kind(e) >= LTL_TRUE && kind(e) <= LTL_INSTANCE_CONSTANT;
  }

  static Variable* get_variable_from_reference(const Node* e);
  static bool get_boolean_constant(const Node* e);
  static const rational& get_rational_constant(const Node* e);
  static const integer& get_integer_constant(const Node* e);
  static const std::string& get_instance_constant(const Node* e);
  static bool is_zero(const Node* e);

 private:
  static std::int32_t kind(const Node* e) { return e->payload->kind; }
  Node* make_nary(LtlExpressionPayload* payload, const std::vector<Node*>& operands);

  NodeManager nodes_;
  std::unordered_map<rational, std::unique_ptr<RationalPayload>> rationals_;
  std::unordered_map<integer, std::unique_ptr<IntegerPayload>> integers_;
  std::unordered_map<std::string, std::unique_ptr<InstancePayload>> instances_;
  std::unordered_map<const Variable*, std::unique_ptr<VariablePayload>> variable_payloads_;
  std::vector<std::unique_ptr<Variable>> variables_;
  // The operator payloads, one per kind, indexed by kind (null for leaf kinds).
  std::unique_ptr<LtlExpressionPayload> operators_[LTL_NODE_TYPE_COUNT];
};

}  // namespace dravo::ltl
