#include "compilers/time_points.hpp"

#include <optional>
#include <vector>

#include "core/errors.hpp"
#include "expressions/conjuncts.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"

namespace dravo {

namespace {

// The value of an integer or rational constant node.
std::optional<rational> constant_value(model::ExpressionFactory& factory, Node* e) {
  if (factory.is_integer_constant(e)) return rational(factory.get_integer_constant(e));
  if (factory.is_rational_constant(e)) return factory.get_rational_constant(e);
  return std::nullopt;
}

// The constant second operand of `e` when its first operand passes `first`.
// Only the first two children count, whatever their number.
template <typename FirstTest>
std::optional<rational> offset_of(model::ExpressionFactory& factory, Node* e, FirstTest first) {
  if (e->n < 2 || !first(e->children[0])) return std::nullopt;
  return constant_value(factory, e->children[1]);
}

void raise_upper(const rational& given, bool strict, Bound<rational>& upper) {
  const rational c = given == rational(-1) ? rational(-2) : given;  // -1 is "absent"
  bool absent = upper.value == rational(-1);
  bool tighter = strict ? c <= upper.value : c < upper.value;
  if (absent || tighter) upper = Bound<rational>{c, strict};
}

void raise_lower(const rational& c, bool strict, Bound<rational>& lower) {
  bool tighter = strict ? c >= lower.value : c > lower.value;
  if (tighter) lower = Bound<rational>{c, strict};
}

}  // namespace

std::optional<std::pair<bool, rational>> fixed_timing(model::ExpressionFactory& factory,
                                                      Node* point) {
  auto is_start = [&](Node* e) { return factory.is_start_anchor(e); };
  auto is_end = [&](Node* e) { return factory.is_end_anchor(e); };
  if (factory.is_start_anchor(point)) return std::pair{true, rational(0)};
  // The simplifier leaves start + 0 as a sum of the anchor alone.
  if (factory.is_plus(point) && point->n == 1 && is_start(point->children[0])) {
    return std::pair{true, rational(0)};
  }
  if (factory.is_plus(point)) {
    if (auto c = offset_of(factory, point, is_start)) return std::pair{true, *c};
  } else if (factory.is_minus(point)) {
    if (auto c = offset_of(factory, point, is_end)) return std::pair{false, *c};
  } else if (factory.is_end_anchor(point)) {
    return std::pair{false, rational(0)};
  } else if (auto c = constant_value(factory, point)) {
    return std::pair{true, *c};
  }
  return std::nullopt;
}

std::pair<bool, rational> timing(model::ExpressionFactory& factory, Node* point) {
  if (auto at = fixed_timing(factory, point)) return *at;
  throw InternalError("");
}

namespace {

// Tightens the bounds by one comparison of the duration with a constant.
void update_from_comparison(model::ExpressionFactory& factory, Node* constraint,
                            Bound<rational>& lower, Bound<rational>& upper) {
  auto is_duration = [&](Node* e) { return factory.is_duration_anchor(e); };
  std::optional<rational> c = offset_of(factory, constraint, is_duration);
  if (c && factory.is_le(constraint)) {
    raise_upper(*c, false, upper);
  } else if (c && factory.is_lt(constraint)) {
    raise_upper(*c, true, upper);
  } else if (c && factory.is_ge(constraint)) {
    raise_lower(*c, false, lower);
  } else if (c && factory.is_gt(constraint)) {
    raise_lower(*c, true, lower);
  } else if (c && (factory.is_equals(constraint) || factory.is_assign(constraint))) {
    raise_lower(*c, false, lower);
    raise_upper(*c, false, upper);
  } else {
    throw InternalError("") << print_expression(constraint);
  }
}

}  // namespace

void update_duration_bound(model::ExpressionFactory& factory, Node* constraint,
                           Bound<rational>& lower, Bound<rational>& upper) {
  for_each_conjunct(factory, constraint, [&](Node* e) {
    update_from_comparison(factory, e, lower, upper);
    return true;
  });
}

bool admits_duration(const Bound<rational>& lower, const Bound<rational>& upper) {
  if (upper.value == rational(-1)) return true;
  if (lower.value < upper.value) return true;
  return lower.value == upper.value && !lower.strict && !upper.strict;
}

}  // namespace dravo
