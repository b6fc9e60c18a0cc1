/*
 * Checks a constant value against the inclusive bounds of an integer or rational type, comparing
 * each bound in the value's own number kind.
 */
#include "plans/check_domain.hpp"

#include "core/numbers.hpp"
#include "expressions/expression_factory.hpp"
#include "model/builtin_types.hpp"

namespace dravo {

namespace {

template <typename Number, typename Type>
bool within(const Number& value, const Type& type) {
  // Each bound is converted to Number, so an integer bound compares exactly with a rational value.
  if (type.has_lower_bound() && value < Number(type.lower_bound())) return false;
  if (type.has_upper_bound() && value > Number(type.upper_bound())) return false;
  return true;
}

rational rational_value(model::ExpressionFactory& factory, Node* value) {
  if (factory.is_integer_constant(value)) return rational(factory.get_integer_constant(value));
  return factory.get_rational_constant(value);
}

}  // namespace

bool check_domain(model::ExpressionFactory& factory, Node* value,
                  const std::shared_ptr<model::TypeBase>& type) {
  if (type->is_integer()) {
    const auto& integer_type = static_cast<const model::IntegerTypeBase&>(*type);
    // An unbounded type accepts the value without reading it, so a value that is no number passes
    // here.
    if (!integer_type.has_lower_bound() && !integer_type.has_upper_bound()) return true;
    if (factory.is_integer_constant(value)) {
      return within(factory.get_integer_constant(value), integer_type);
    }
    // Any value that is not an integer constant is read as a rational, so a fractional value is
    // compared against integer bounds without rounding.
    return within(factory.get_rational_constant(value), integer_type);
  }
  if (type->is_rational()) {
    const auto& rational_type = static_cast<const model::RationalTypeBase&>(*type);
    if (!rational_type.has_lower_bound() && !rational_type.has_upper_bound()) return true;
    return within(rational_value(factory, value), rational_type);
  }
  return true;
}

}  // namespace dravo
