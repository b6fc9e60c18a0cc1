// Kind-checked accessors of leaf values and model references.

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/lock_reference.hpp"
#include "expressions/print_expression.hpp"

namespace dravo::model {

namespace {

// Unchecked downcast: it is correct only after a kind test, because one payload class can serve
// several kinds. Each accessor below performs that test before calling it.
template <typename P>
P* payload_of(Node* e) {
  return static_cast<P*>(e->payload);
}

}  // namespace

bool ExpressionFactory::is_zero(Node* e) const {
  // Integers are tested first, then rationals; any other kind, including a reference to a
  // constant, gives false rather than throwing.
  if (is_integer_constant(e)) return payload_of<IntegerPayload>(e)->value == integer(0);
  if (is_rational_constant(e)) return payload_of<RationalPayload>(e)->value == rational(0);
  return false;
}

bool ExpressionFactory::get_boolean_constant(Node* e) const {
  if (!is_boolean_constant(e)) throw InvalidParameterError("A boolean constant was expected");
  // The kind test above leaves only TRUE_CONSTANT and FALSE_CONSTANT, so comparing with
  // TRUE_CONSTANT decides the value.
  return kind(e) == TRUE_CONSTANT;
}

const integer& ExpressionFactory::get_integer_constant(Node* e) const {
  if (!is_integer_constant(e)) throw InvalidParameterError("An integer constant was expected");
  return payload_of<IntegerPayload>(e)->value;
}

const rational& ExpressionFactory::get_rational_constant(Node* e) const {
  if (!is_rational_constant(e)) {
    throw InvalidParameterError("A rational constant was expected, got ") << print_expression(e);
  }
  return payload_of<RationalPayload>(e)->value;
}

std::shared_ptr<FluentImpl> ExpressionFactory::get_fluent_from_reference(Node* e) const {
  if (!is_fluent_reference(e)) throw InvalidParameterError("A fluent reference was expected");
  // lock_reference turns the payload's weak reference into a shared owner for the caller; the
  // payload itself keeps only the weak one.
  return lock_reference(payload_of<FluentPayload>(e)->fluent);
}

std::shared_ptr<ConstantImpl> ExpressionFactory::get_constant_from_reference(Node* e) const {
  if (!is_constant_reference(e)) throw InvalidParameterError("A constant reference was expected");
  return lock_reference(payload_of<ConstantPayload>(e)->constant);
}

std::shared_ptr<ParameterImpl> ExpressionFactory::get_parameter_from_reference(Node* e) const {
  if (!is_parameter_reference(e)) {
    throw InvalidParameterError("A parameter reference was expected");
  }
  return lock_reference(payload_of<ParameterPayload>(e)->parameter);
}

std::shared_ptr<InstanceImpl> ExpressionFactory::get_instance_from_reference(Node* e) const {
  if (!is_instance_reference(e)) {
    throw InvalidParameterError("An instance reference was expected");
  }
  return lock_reference(payload_of<InstancePayload>(e)->instance);
}

std::string ExpressionFactory::get_name_from_unresolved_symbol(Node* e) const {
  if (!is_unresolved_symbol(e)) throw InvalidParameterError("An unresolved symbol was expected");
  // Returns a copy of the name, whereas the label accessors below return references into the
  // payload.
  return payload_of<IdentifierPayload>(e)->name;
}

const std::string& ExpressionFactory::get_name_from_label_reference(Node* e) const {
  if (!is_label_reference(e)) throw InvalidParameterError("A label reference node was expected");
  return payload_of<IdentifierPayload>(e)->name;
}

const std::string& ExpressionFactory::get_label_from_contains(Node* e) const {
  if (!is_contains(e)) throw InvalidParameterError("A contains node was expected");
  // The label lives in an IdentifierPayload, the same class that holds symbol names and label
  // references; only the kind test above tells them apart.
  return payload_of<IdentifierPayload>(e)->name;
}

std::shared_ptr<InstanceImpl> ExpressionFactory::get_instance_from_action_status_is(Node* e) const {
  if (!is_action_status_is(e)) {
    throw InvalidParameterError("An 'action status is' node was expected");
  }
  auto* payload = payload_of<ActionStatusIsPayload>(e);
  // A node made without an instance stores an empty weak reference, so has_instance is checked
  // first and null is returned without locking it.
  if (!payload->has_instance) return nullptr;
  return lock_reference(payload->instance);
}

std::shared_ptr<ActionImpl> ExpressionFactory::get_action_from_action_status_is(Node* e) const {
  if (!is_action_status_is(e)) {
    throw InvalidParameterError("An 'action status is' node was expected");
  }
  return lock_reference(payload_of<ActionStatusIsPayload>(e)->action);
}

const std::string& ExpressionFactory::get_status_from_action_status_is(Node* e) const {
  if (!is_action_status_is(e)) {
    throw InvalidParameterError("An 'action status is' node was expected");
  }
  return payload_of<ActionStatusIsPayload>(e)->status;
}

const std::vector<std::shared_ptr<ParameterImpl>>& ExpressionFactory::get_parameters_from_forall(
    Node* e) const {
  if (!is_forall(e)) throw InvalidParameterError("A 'forall' node was expected");
  // Unlike the other reference accessors, no lock is needed here, because the payload owns these
  // parameters.
  return payload_of<ForallPayload>(e)->parameters;
}

}  // namespace dravo::model
