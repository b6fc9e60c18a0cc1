// Set membership, set operations and set constants.

#include <algorithm>
#include <optional>
#include <type_traits>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/print_expression.hpp"
#include "model/model_factory.hpp"
#include "model/set.hpp"
#include "model/type_checker.hpp"

namespace dravo::model {

using TypePtr = ExpressionTypeChecker::TypePtr;

namespace {

const char* const kNonCompatible = "Found an expression having non-compatible operands: ";

const TypePtr& element_type(const TypePtr& set) {
  return static_cast<const SetTypeBase&>(*set).type();
}

// The smallest range holding every range folded in so far; an open side stays open.
template <typename Number>
class Hull {
 public:
  void add(const NumericTypeBase<Number>& type) {
    std::optional<Number> lower;
    std::optional<Number> upper;
    if (type.has_lower_bound()) lower = type.lower_bound();
    if (type.has_upper_bound()) upper = type.upper_bound();
    if (first_) {
      lower_ = lower;
      upper_ = upper;
      first_ = false;
      return;
    }
    if (lower_ && lower) lower_ = std::min(*lower_, *lower);
    if (!lower) lower_.reset();
    if (upper_ && upper) upper_ = std::max(*upper_, *upper);
    if (!upper) upper_.reset();
  }

  template <typename Make>
  TypePtr make(Make make_type) const {
    if (lower_ && upper_) return make_type(*lower_, *upper_);
    if (lower_) return make_type(*lower_, true);
    if (upper_) return make_type(*upper_, false);
    return make_type();
  }

 private:
  bool first_ = true;
  std::optional<Number> lower_;
  std::optional<Number> upper_;
};

}  // namespace

// The element is of the element type itself, or both are numbers of one
// kind (bounds do not matter), or the set is the empty set constant.
TypePtr ExpressionTypeChecker::walk_in(Node* e) const {
  const TypePtr& element = child_type(e, 0);
  const TypePtr& set = child_type(e, 1);
  if (!set->is_set()) throw TypeCheckingError(kNonCompatible) << print_expression(e);
  const TypePtr& expected = element_type(set);
  const bool fits = element->is_equal(expected) || expected->is_void() ||
                    (element->is_integer() && expected->is_integer()) ||
                    (element->is_rational() && expected->is_rational());
  if (!fits) throw TypeCheckingError(kNonCompatible) << print_expression(e);
  return boolean_type();
}

TypePtr ExpressionTypeChecker::set_operation(Node* e) const {
  const TypePtr& left = child_type(e, 0);
  const TypePtr& right = child_type(e, 1);
  if (!left->is_set() || !right->is_set() || !compatible_operands(left, right, false)) {
    throw TypeCheckingError(kNonCompatible) << print_expression(e);
  }
  // The empty set constant takes the type of the other side.
  return element_type(left)->is_void() ? right : left;
}

TypePtr ExpressionTypeChecker::walk_subset(Node* e) const {
  set_operation(e);
  return boolean_type();
}
TypePtr ExpressionTypeChecker::walk_union(Node* e) const {
  return set_operation(e);
}
TypePtr ExpressionTypeChecker::walk_intersection(Node* e) const {
  return set_operation(e);
}
TypePtr ExpressionTypeChecker::walk_difference(Node* e) const {
  return set_operation(e);
}

template <typename Number>
TypePtr ExpressionTypeChecker::numeric_hull(Node* e) const {
  Hull<Number> hull;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    hull.add(static_cast<const NumericTypeBase<Number>&>(*child_type(e, i)));
  }
  ModelFactory& types = *env_.model_factory;
  if constexpr (std::is_same_v<Number, integer>) {
    return hull.make(
        [&types](auto... bounds) -> TypePtr { return types.make_integer_type(bounds...); });
  } else {
    return hull.make(
        [&types](auto... bounds) -> TypePtr { return types.make_rational_type(bounds...); });
  }
}

// Numbers of one kind make a set over the hull of their ranges, so {1, 2}
// is a set(integer [1, 2]); numbers of both kinds are rejected. Other
// elements must each fit the first element's type.
TypePtr ExpressionTypeChecker::walk_set_constant(Node* e) const {
  ModelFactory& types = *env_.model_factory;
  if (e->n == 0) return types.make_set_type(void_type);
  bool all_integer = true;
  bool all_rational = true;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    all_integer = all_integer && child_type(e, i)->is_integer();
    all_rational = all_rational && child_type(e, i)->is_rational();
  }
  if (all_integer) return types.make_set_type(numeric_hull<integer>(e));
  if (all_rational) return types.make_set_type(numeric_hull<rational>(e));
  const TypePtr& first = child_type(e, 0);
  for (std::uint64_t i = 0; i < e->n; ++i) {
    const TypePtr& element = child_type(e, i);
    const bool numbers_of_both_kinds = (first->is_integer() && element->is_rational()) ||
                                       (first->is_rational() && element->is_integer());
    if (numbers_of_both_kinds || (i > 0 && !compatible_operands(first, element, false))) {
      throw TypeCheckingError(kNonCompatible) << print_expression(e);
    }
  }
  return types.make_set_type(first);
}

}  // namespace dravo::model
