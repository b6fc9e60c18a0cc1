/*
 * Out-of-line destructors and the leaf builders of the LTL node factory. Constants and variable
 * references first intern one payload per value, name or variable in the factory's maps, then ask
 * the node store for the node over that payload. Variables are created and owned here. The
 * accessors check the node's kind and throw InvalidParameterError before reading a payload.
 */
#include "encoders/ltl_expression_factory.hpp"

#include <ostream>

#include "core/errors.hpp"

namespace dravo::ltl {

Variable::~Variable() = default;
LtlExpressionPayload::~LtlExpressionPayload() = default;
RationalPayload::~RationalPayload() = default;
IntegerPayload::~IntegerPayload() = default;
InstancePayload::~InstancePayload() = default;
VariablePayload::~VariablePayload() = default;

std::ostream& operator<<(std::ostream& out, const Variable& variable) {
  return out << variable.name();
}

LtlExpressionFactory::LtlExpressionFactory() = default;
LtlExpressionFactory::~LtlExpressionFactory() = default;

// The map lookup inserts an empty slot on first sight, so the payload is made once per value. For
// example, two calls with 1/2 share one payload and so get the node the store returns for it.
Node* LtlExpressionFactory::make_rational_constant(const rational& value) {
  auto& payload = rationals[value];
  if (!payload) payload = std::make_unique<RationalPayload>(value);
  return nodes.make_node(payload.get());
}

Node* LtlExpressionFactory::make_integer_constant(const integer& value) {
  auto& payload = integers[value];
  if (!payload) payload = std::make_unique<IntegerPayload>(value);
  return nodes.make_node(payload.get());
}

Node* LtlExpressionFactory::make_instance_constant(const std::string& name) {
  auto& payload = instances[name];
  if (!payload) payload = std::make_unique<InstancePayload>(name);
  return nodes.make_node(payload.get());
}

// Negation is a product with the integer -1, so -x prints as (x * -1).
Node* LtlExpressionFactory::make_unary_minus(Node* a) {
  return make_times(a, make_integer_constant(integer(-1)));
}

// Each Variable is held by a unique_ptr, so the returned pointer stays valid when the vector
// grows.
Variable* LtlExpressionFactory::make_variable(const std::string& name,
                                              std::shared_ptr<model::TypeBase> type) {
  variables.push_back(std::make_unique<Variable>(name, std::move(type)));
  return variables.back().get();
}

// There is one payload per Variable object, so two variables with the same name still give
// different nodes.
Node* LtlExpressionFactory::make_variable_reference(Variable* variable) {
  auto& payload = variable_payloads[variable];
  if (!payload) payload = std::make_unique<VariablePayload>(variable);
  return nodes.make_node(payload.get());
}

// Both integer 0 and rational 0 count as zero. Any other node, variable references included, gives
// false.
bool LtlExpressionFactory::is_zero(Node* e) const {
  if (is_integer_constant(e)) return get_integer_constant(e) == integer(0);
  if (is_rational_constant(e)) return get_rational_constant(e) == rational(0);
  return false;
}

Variable* LtlExpressionFactory::get_variable_from_reference(Node* e) const {
  if (!is_variable_reference(e)) throw InvalidParameterError("A variable reference was expected");
  return static_cast<VariablePayload*>(e->payload)->variable;
}

// The result is true for LTL_TRUE and false for LTL_FALSE; any other kind throws before that test.
bool LtlExpressionFactory::get_boolean_constant(Node* e) const {
  if (!is_boolean_constant(e)) throw InvalidParameterError("A boolean constant was expected");
  return kind(e) == LTL_TRUE;
}

const rational& LtlExpressionFactory::get_rational_constant(Node* e) const {
  if (!is_rational_constant(e)) throw InvalidParameterError("A rational constant was expected");
  return static_cast<RationalPayload*>(e->payload)->value;
}

const integer& LtlExpressionFactory::get_integer_constant(Node* e) const {
  if (!is_integer_constant(e)) throw InvalidParameterError("An integer constant was expected");
  return static_cast<IntegerPayload*>(e->payload)->value;
}

const std::string& LtlExpressionFactory::get_instance_constant(Node* e) const {
  if (!is_instance_constant(e)) throw InvalidParameterError("An instance constant was expected");
  return static_cast<InstancePayload*>(e->payload)->name;
}

}  // namespace dravo::ltl
