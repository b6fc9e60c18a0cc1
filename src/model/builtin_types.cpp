/*
 * Implements the printed names and bounds of the built-in types. Each reference_name builds its
 * text once into a mutable cache and returns a reference to that cache, so the reference stays
 * valid as long as the type object. Numeric types keep a presence flag beside each bound, and a
 * bound's value is handed out only after its flag is checked.
 */
#include "model/builtin_types.hpp"

#include <ostream>
#include <sstream>

#include "core/errors.hpp"

namespace dravo::model {

TypeBase::~TypeBase() = default;

std::ostream& operator<<(std::ostream& out, std::shared_ptr<TypeBase> type) {
  return out << type->reference_name();
}

const std::string& BooleanTypeBase::reference_name() const {
  if (cached_name.empty()) cached_name = "boolean";
  return cached_name;
}

const std::string& StringTypeBase::reference_name() const {
  if (cached_name.empty()) cached_name = "string";
  return cached_name;
}

template <typename Number>
NumericTypeBase<Number>::NumericTypeBase(TypeCode code)
    : TypeBase(code), has_upper(false), has_lower(false) {}

template <typename Number>
NumericTypeBase<Number>::NumericTypeBase(TypeCode code, const Number& lower, const Number& upper)
    : TypeBase(code), lower(lower), upper(upper), has_upper(true), has_lower(true) {}

// The absent bound is left default-constructed and is never read, because its flag is false.
template <typename Number>
NumericTypeBase<Number>::NumericTypeBase(TypeCode code, const Number& bound, bool is_lower)
    : TypeBase(code), has_upper(!is_lower), has_lower(is_lower) {
  if (is_lower) {
    lower = bound;
  } else {
    upper = bound;
  }
}

template <typename Number>
const Number& NumericTypeBase<Number>::lower_bound() const {
  if (!has_lower) throw InvalidParameterError("No lower bound exists.");
  return lower;
}

template <typename Number>
const Number& NumericTypeBase<Number>::upper_bound() const {
  if (!has_upper) throw InvalidParameterError("No upper bound exists.");
  return upper;
}

// An integer type with only the upper bound 10 prints as "integer [-infinity, 10]", and an
// unbounded one prints just "integer".
template <typename Number>
const std::string& NumericTypeBase<Number>::reference_name() const {
  if (!cached_name.empty()) return cached_name;
  std::ostringstream text;
  text << (code == INTEGER ? "integer" : "float");
  if (has_lower || has_upper) {
    text << " [";
    if (has_lower) {
      text << lower;
    } else {
      text << "-infinity";
    }
    text << ", ";
    if (has_upper) {
      text << upper;
    } else {
      text << "infinity";
    }
    text << "]";
  }
  cached_name = text.str();
  return cached_name;
}

template <typename Number>
bool NumericTypeBase<Number>::is_finite_domain() const {
  // A missing bound means an infinite domain; rational [2, 2] is finite, while rational [0, 1] is
  // not.
  if (!has_lower || !has_upper) return false;
  // An integer range is finite; a rational range only when it is one value.
  return code == INTEGER || lower == upper;
}

// These instantiations pair with the extern declarations in the header, so the members are
// compiled only in this unit.
template class NumericTypeBase<integer>;
template class NumericTypeBase<rational>;

}  // namespace dravo::model
