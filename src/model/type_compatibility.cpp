// Whether a value of one type may stand where another is expected, and the
// warnings about numeric bounds that only partly fit.

#include <optional>

#include "core/environment.hpp"
#include "model/set.hpp"
#include "model/type_acceptance.hpp"
#include "model/type_checker.hpp"

namespace dravo::model {

using TypePtr = ExpressionTypeChecker::TypePtr;

namespace {

struct Bounds {
  std::optional<rational> lower;
  std::optional<rational> upper;
};

Bounds bounds_of(const TypeBase& type) {
  Bounds bounds;
  const auto read = [&bounds](const auto& numeric) {
    if (numeric.has_lower_bound()) bounds.lower = rational(numeric.lower_bound());
    if (numeric.has_upper_bound()) bounds.upper = rational(numeric.upper_bound());
  };
  if (type.is_integer()) read(static_cast<const IntegerTypeBase&>(type));
  if (type.is_rational()) read(static_cast<const RationalTypeBase&>(type));
  return bounds;
}

enum class Fit { kInside, kOverlapping, kDisjoint };

// How the range of `given` lies in the range of `expected`.
Fit fit_of(const Bounds& expected, const Bounds& given) {
  const bool lower_fits = !expected.lower || (given.lower && *expected.lower <= *given.lower);
  const bool upper_fits = !expected.upper || (given.upper && *expected.upper >= *given.upper);
  if (lower_fits && upper_fits) return Fit::kInside;
  const bool disjoint = !lower_fits ? given.upper && *given.upper < *expected.lower
                                    : given.lower && *given.lower > *expected.upper;
  return disjoint ? Fit::kDisjoint : Fit::kOverlapping;
}

bool same_number_kind(const TypeBase& a, const TypeBase& b) {
  return (a.is_integer() && b.is_integer()) || (a.is_rational() && b.is_rational());
}

}  // namespace

bool ExpressionTypeChecker::compatible_operands(const TypePtr& first, const TypePtr& second,
                                                bool equality) const {
  if (first->is_equal(second)) return true;

  // User types match exactly, except that an either type takes the objects
  // of its alternatives; an equality may have the either type on any side.
  if (first->is_user_defined() && second->is_user_defined()) {
    return accepts_value_of(first, second) || (equality && accepts_value_of(second, first));
  }

  // Sets compare by element kind only; the empty set fits every set.
  if (first->is_set() && second->is_set()) {
    const TypeBase& a = *static_cast<const SetTypeBase&>(*first).type();
    const TypeBase& b = *static_cast<const SetTypeBase&>(*second).type();
    return a.is_void() || b.is_void() || same_number_kind(a, b);
  }

  // An integer target takes no rational value; an equality may compare them.
  const bool numeric_pair = same_number_kind(*first, *second) ||
                            (first->is_rational() && second->is_integer()) ||
                            (equality && first->is_integer() && second->is_rational());
  if (!numeric_pair) return false;

  const auto pair_text = [&] {
    return first->reference_name() + " and " + second->reference_name();
  };
  switch (fit_of(bounds_of(*first), bounds_of(*second))) {
    case Fit::kInside:
      return true;
    case Fit::kOverlapping:
      if (!equality) {
        env_.warning_manager.warn("Assignment operands bounds not compatible: " + pair_text());
      }
      return true;
    case Fit::kDisjoint:
      if (!equality) return false;
      env_.warning_manager.warn("Equality operands bounds not compatible: " + pair_text());
      return true;
  }
  return false;
}

}  // namespace dravo::model
