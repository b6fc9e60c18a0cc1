#include "encoders/ltl_expression_factory.hpp"

#include "core/errors.hpp"

namespace dravo::ltl {

LtlExpressionPayload::~LtlExpressionPayload() = default;

Variable::Variable(const std::string& name, std::shared_ptr<model::TypeBase> type)
    : name_(name), type_(std::move(type)) {}

Variable::Variable(const Variable& other) = default;

Variable::~Variable() = default;

void Variable::change_type(std::shared_ptr<model::TypeBase> type) { type_ = std::move(type); }

std::ostream& operator<<(std::ostream& out, const Variable& variable) {
  return out << variable.name();
}

LtlExpressionFactory::LtlExpressionFactory() {
  for (std::int32_t kind : {LTL_AND, LTL_OR, LTL_NOT, LTL_IMPLY, LTL_IFF, LTL_EQUALS, LTL_LT,
                            LTL_LE, LTL_GT, LTL_GE, LTL_TIMES, LTL_PLUS, LTL_DIV, LTL_MINUS,
                            LTL_TRUE, LTL_FALSE, LTL_NEXT, LTL_X, LTL_G, LTL_F, LTL_U}) {
    operators_[kind] = std::make_unique<LtlExpressionPayload>(kind);
  }
}

LtlExpressionFactory::~LtlExpressionFactory() = default;

Node* LtlExpressionFactory::make_nary(LtlExpressionPayload* payload,
                                      const std::vector<Node*>& operands) {
  return nodes_.make_node(payload, operands.data(), operands.size());
}

Node* LtlExpressionFactory::make_and(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_AND].get(), a, b);
}
Node* LtlExpressionFactory::make_or(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_OR].get(), a, b);
}
Node* LtlExpressionFactory::make_times(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_TIMES].get(), a, b);
}
Node* LtlExpressionFactory::make_plus(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_PLUS].get(), a, b);
}
Node* LtlExpressionFactory::make_and(const std::vector<Node*>& operands) {
  return make_nary(operators_[LTL_AND].get(), operands);
}
Node* LtlExpressionFactory::make_or(const std::vector<Node*>& operands) {
  return make_nary(operators_[LTL_OR].get(), operands);
}
Node* LtlExpressionFactory::make_times(const std::vector<Node*>& operands) {
  return make_nary(operators_[LTL_TIMES].get(), operands);
}
Node* LtlExpressionFactory::make_plus(const std::vector<Node*>& operands) {
  return make_nary(operators_[LTL_PLUS].get(), operands);
}

Node* LtlExpressionFactory::make_not(Node* a) {
  return nodes_.make_node(operators_[LTL_NOT].get(), a);
}
Node* LtlExpressionFactory::make_next(Node* a) {
  return nodes_.make_node(operators_[LTL_NEXT].get(), a);
}
Node* LtlExpressionFactory::make_x(Node* a) { return nodes_.make_node(operators_[LTL_X].get(), a); }
Node* LtlExpressionFactory::make_g(Node* a) { return nodes_.make_node(operators_[LTL_G].get(), a); }
Node* LtlExpressionFactory::make_f(Node* a) { return nodes_.make_node(operators_[LTL_F].get(), a); }

Node* LtlExpressionFactory::make_imply(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_IMPLY].get(), a, b);
}
Node* LtlExpressionFactory::make_iff(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_IFF].get(), a, b);
}
Node* LtlExpressionFactory::make_equals(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_EQUALS].get(), a, b);
}
Node* LtlExpressionFactory::make_lt(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_LT].get(), a, b);
}
Node* LtlExpressionFactory::make_le(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_LE].get(), a, b);
}
Node* LtlExpressionFactory::make_gt(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_GT].get(), a, b);
}
Node* LtlExpressionFactory::make_ge(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_GE].get(), a, b);
}
Node* LtlExpressionFactory::make_div(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_DIV].get(), a, b);
}
Node* LtlExpressionFactory::make_minus(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_MINUS].get(), a, b);
}
Node* LtlExpressionFactory::make_u(Node* a, Node* b) {
  return nodes_.make_node(operators_[LTL_U].get(), a, b);
}

Node* LtlExpressionFactory::make_boolean_constant(bool value) {
  return nodes_.make_node(operators_[value ? LTL_TRUE : LTL_FALSE].get());
}

Node* LtlExpressionFactory::make_rational_constant(const rational& value) {
  auto& payload = rationals_[value];
  if (!payload) payload = std::make_unique<RationalPayload>(value);
  return nodes_.make_node(payload.get());
}

Node* LtlExpressionFactory::make_integer_constant(const integer& value) {
  auto& payload = integers_[value];
  if (!payload) payload = std::make_unique<IntegerPayload>(value);
  return nodes_.make_node(payload.get());
}

Node* LtlExpressionFactory::make_instance_constant(const std::string& name) {
  auto& payload = instances_[name];
  if (!payload) payload = std::make_unique<InstancePayload>(name);
  return nodes_.make_node(payload.get());
}

Node* LtlExpressionFactory::make_unary_minus(Node* a) {
  return make_times(a, make_integer_constant(integer(-1)));
}

Variable* LtlExpressionFactory::make_variable(const std::string& name,
                                              std::shared_ptr<model::TypeBase> type) {
  variables_.push_back(std::make_unique<Variable>(name, std::move(type)));
  return variables_.back().get();
}

Node* LtlExpressionFactory::make_variable_reference(Variable* variable) {
  auto& payload = variable_payloads_[variable];
  if (!payload) payload = std::make_unique<VariablePayload>(variable);
  return nodes_.make_node(payload.get());
}

Variable* LtlExpressionFactory::get_variable_from_reference(const Node* e) {
  if (!is_variable_reference(e)) throw InvalidParameterError("A variable reference was expected");
  return static_cast<const VariablePayload*>(e->payload)->variable;
}

bool LtlExpressionFactory::get_boolean_constant(const Node* e) {
  if (!is_boolean_constant(e)) throw InvalidParameterError("A boolean constant was expected");
  return kind(e) == LTL_TRUE;
}

const rational& LtlExpressionFactory::get_rational_constant(const Node* e) {
  if (!is_rational_constant(e)) throw InvalidParameterError("A rational constant was expected");
  return static_cast<const RationalPayload*>(e->payload)->value;
}

const integer& LtlExpressionFactory::get_integer_constant(const Node* e) {
  if (!is_integer_constant(e)) throw InvalidParameterError("An integer constant was expected");
  return static_cast<const IntegerPayload*>(e->payload)->value;
}

const std::string& LtlExpressionFactory::get_instance_constant(const Node* e) {
  if (!is_instance_constant(e)) throw InvalidParameterError("An instance constant was expected");
  return static_cast<const InstancePayload*>(e->payload)->name;
}

bool LtlExpressionFactory::is_zero(const Node* e) {
  if (is_integer_constant(e)) return get_integer_constant(e) == integer(0);
  if (is_rational_constant(e)) return get_rational_constant(e) == rational(0);
  return false;
}

}  // namespace dravo::ltl
