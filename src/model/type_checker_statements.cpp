// Effects, intervals, temporal qualifiers, scoping and quantifiers.

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/type_checker.hpp"

namespace dravo::model {

using TypePtr = ExpressionTypeChecker::TypePtr;

namespace {

bool is_numeric(const TypePtr& type) {
  return type->is_integer() || type->is_rational();
}

}  // namespace

// Whatever stands on the left is accepted as a target when the value fits its type.
TypePtr ExpressionTypeChecker::effect(Node* e, const char* message) const {
  if (!compatible_operands(child_type(e, 0), child_type(e, 1), false)) {
    throw TypeCheckingError(message) << print_expression(e);
  }
  return void_type;
}

TypePtr ExpressionTypeChecker::walk_assign(Node* e) const {
  return effect(e, "Found an assign having non-compatible operands: ");
}
TypePtr ExpressionTypeChecker::walk_increase(Node* e) const {
  return effect(e, "Found an increase having non-compatible operands: ");
}
TypePtr ExpressionTypeChecker::walk_decrease(Node* e) const {
  return effect(e, "Found an decrease having non-compatible operands: ");
}

// duration :in [a, b]: the duration is a rational and the right side an interval.
TypePtr ExpressionTypeChecker::walk_in_assign(Node* e) const {
  if (!child_type(e, 0)->is_rational() || !child_type(e, 1)->is_interval()) {
    throw TypeCheckingError("Found an :in assign having non-compatible operands: ")
        << print_expression(e);
  }
  return void_type;
}

TypePtr ExpressionTypeChecker::walk_interval(Node* e) const {
  for (std::uint64_t i = 0; i < e->n; ++i) {
    if (!is_numeric(child_type(e, i))) {
      throw TypeCheckingError("Found an interval having a non-numeric bound: ")
          << print_expression(e);
    }
  }
  return interval_type;
}

// A condition (Boolean) or an effect (void) qualified by an interval or a
// contains qualifier; it has the type of its body.
TypePtr ExpressionTypeChecker::walk_temporal_expression(Node* e) const {
  if (!child_type(e, 0)->is_interval()) {
    throw TypeCheckingError("Found a temporal expression having a non-interval as first operand: ")
        << print_expression(e);
  }
  const TypePtr& body = child_type(e, 1);
  if (!body->is_boolean() && !body->is_void()) {
    throw TypeCheckingError(
        "Found a temporal expression having a non-boolean and non-void as second operand: ")
        << print_expression(e);
  }
  return body;
}

TypePtr ExpressionTypeChecker::walk_contains(Node* e) const {
  if (!child_type(e, 0)->is_interval()) {
    throw TypeCheckingError(
        "Found a containment expression having a non-interval as first operand: ")
        << print_expression(e);
  }
  if (e->n > 1 && !is_numeric(child_type(e, 1))) {
    throw TypeCheckingError(
        "Found a containment expression having a non-numeric as second operand: ")
        << print_expression(e);
  }
  return interval_type;
}

// The scope is typed but not inspected.
TypePtr ExpressionTypeChecker::walk_dot(Node* e) const {
  return child_type(e, 1);
}

// The body statements are typed as children, whatever their types.
TypePtr ExpressionTypeChecker::walk_forall(Node*) const {
  return void_type;
}

}  // namespace dravo::model
