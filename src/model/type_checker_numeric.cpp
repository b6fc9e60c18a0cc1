// Sums, differences, products, quotients and square roots, with the bounds of
// their results propagated exactly from the bounds of their operands.

#include <optional>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/model_factory.hpp"
#include "model/possibly_infinite_rational.hpp"
#include "model/type_checker.hpp"

namespace dravo::model {

using TypePtr = ExpressionTypeChecker::TypePtr;
using Bound = PossiblyInfiniteRational;
using Arithmetic = ExpressionTypeChecker::Arithmetic;

namespace {

struct Range {
  Bound lower;
  Bound upper;
};

// The range of a numeric type, open sides as infinities; false when the type
// is not numeric.
bool range_of(const TypeBase& type, Range& range, bool& is_integer) {
  const auto read = [&range](const auto& numeric) {
    range.lower = numeric.has_lower_bound() ? Bound(rational(numeric.lower_bound()))
                                            : Bound::minus_infinity();
    range.upper =
        numeric.has_upper_bound() ? Bound(rational(numeric.upper_bound())) : Bound::plus_infinity();
  };
  if (const auto* integer_type = dynamic_cast<const IntegerTypeBase*>(&type)) {
    read(*integer_type);
    is_integer = true;
    return true;
  }
  if (const auto* rational_type = dynamic_cast<const RationalTypeBase*>(&type)) {
    read(*rational_type);
    is_integer = false;
    return true;
  }
  return false;
}

struct Texts {
  const char* non_numeric;
  const char* inconsistent;
};

Texts texts_of(Arithmetic operation) {
  static const Texts texts[] = {
      {"Found a sum having a non-numeric operand: ",
       "Inconsistent upper-lower bound in type-checking sum"},
      {"Found a subtraction having a non-numeric operand: ",
       "Inconsistent upper-lower bound in type-checking subtraction"},
      {"Found a multiplication having a non-numeric operand: ",
       "Inconsistent upper-lower bound in type-checking multiplication"},
      {"Found a division having a non-numeric operand: ",
       "Inconsistent upper-lower bound in type-checking division"},
  };
  return texts[static_cast<int>(operation)];
}

// The range of `acc` combined with `operand` by one of the four operations.
Range combine(Arithmetic operation, const Range& acc, const Range& operand) {
  switch (operation) {
    case Arithmetic::kSum:
      return {acc.lower + operand.lower, acc.upper + operand.upper};
    case Arithmetic::kDifference:
      return {acc.lower - operand.upper, acc.upper - operand.lower};
    case Arithmetic::kProduct: {
      const Bound products[] = {acc.lower * operand.lower, acc.lower * operand.upper,
                                acc.upper * operand.lower, acc.upper * operand.upper};
      Range result{products[0], products[0]};
      for (const Bound& p : products) {
        result.lower = result.lower.min(p);
        result.upper = result.upper.max(p);
      }
      return result;
    }
    case Arithmetic::kQuotient:
    default: {
      // Only a divisor with a single value keeps bounds: a range, even one
      // that excludes zero, may come arbitrarily close to it.
      const bool single_value = !operand.lower.is_infinite() && !operand.upper.is_infinite() &&
                                operand.lower.num() == operand.upper.num();
      if (!single_value) return {Bound::minus_infinity(), Bound::plus_infinity()};
      const Bound low = acc.lower / operand.lower;
      const Bound high = acc.upper / operand.lower;
      return {low.min(high), low.max(high)};
    }
  }
}

// The type with the given bounds (absent ones open). Integer bounds are the
// values truncated toward zero, which only changes the bounds of quotients.
TypePtr numeric_type(ModelFactory& types, bool is_integer, const std::optional<rational>& lower,
                     const std::optional<rational>& upper) {
  if (is_integer) {
    const auto whole = [](const rational& value) {
      return value.numerator() / value.denominator();
    };
    if (lower && upper) return types.make_integer_type(whole(*lower), whole(*upper));
    if (lower) return types.make_integer_type(whole(*lower), true);
    if (upper) return types.make_integer_type(whole(*upper), false);
    return types.make_integer_type();
  }
  if (lower && upper) return types.make_rational_type(*lower, *upper);
  if (lower) return types.make_rational_type(*lower, true);
  if (upper) return types.make_rational_type(*upper, false);
  return types.make_rational_type();
}

}  // namespace

TypePtr ExpressionTypeChecker::arithmetic(Node* e, Arithmetic operation) const {
  const Texts texts = texts_of(operation);
  // With no operands the accumulators stay at +inf and -inf: no bounds.
  Range acc{Bound::plus_infinity(), Bound::minus_infinity()};
  bool all_integer = true;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    Range operand{Bound::minus_infinity(), Bound::plus_infinity()};
    bool is_integer = true;
    if (!range_of(*child_type(e, i), operand, is_integer)) {
      throw TypeCheckingError(texts.non_numeric) << print_expression(e);
    }
    all_integer = all_integer && is_integer;
    acc = i == 0 ? operand : combine(operation, acc, operand);
  }

  const Bound& low = acc.lower;
  const Bound& high = acc.upper;
  std::optional<rational> lower;
  std::optional<rational> upper;
  if (!low.is_infinite() && !high.is_infinite()) {
    if (high.num() < low.num()) throw InternalError(texts.inconsistent);
    lower = low.num();
    upper = high.num();
  } else if (!low.is_infinite()) {
    if (!high.is_non_negative()) throw InternalError(texts.inconsistent);
    lower = low.num();
  } else if (!high.is_infinite()) {
    if (low.is_non_negative()) throw InternalError(texts.inconsistent);
    upper = high.num();
  } else if (low.is_non_negative() == high.is_non_negative()) {
    // Both bounds at one infinity: what is left of a product with a zero
    // factor and an unbounded one, which lies on the side of zero.
    if (low.is_non_negative()) {
      lower = rational(0);
    } else {
      upper = rational(0);
    }
  }
  return numeric_type(*env_.model_factory, all_integer, lower, upper);
}

TypePtr ExpressionTypeChecker::walk_plus(Node* e) const {
  return arithmetic(e, Arithmetic::kSum);
}
TypePtr ExpressionTypeChecker::walk_minus(Node* e) const {
  return arithmetic(e, Arithmetic::kDifference);
}
TypePtr ExpressionTypeChecker::walk_times(Node* e) const {
  return arithmetic(e, Arithmetic::kProduct);
}
TypePtr ExpressionTypeChecker::walk_div(Node* e) const {
  return arithmetic(e, Arithmetic::kQuotient);
}

// sqrt(x, digits): the digits must be a non-negative integer constant, not
// merely an integer expression. The result is a non-negative rational.
TypePtr ExpressionTypeChecker::walk_sqrt(Node* e) const {
  const TypePtr& operand = child_type(e, 0);
  if (!operand->is_integer() && !operand->is_rational()) {
    throw TypeCheckingError("Found a sqrt expression having a non-numeric first operand: ")
        << print_expression(e);
  }
  ExpressionFactory& f = factory();
  Node* digits = e->children[1];
  if (!f.is_integer_constant(digits) || f.get_integer_constant(digits) < integer(0)) {
    throw TypeCheckingError(
        "Found a sqrt expression having a non-positive integer second operand: ")
        << print_expression(e);
  }
  return env_.model_factory->make_rational_type(rational(0), true);
}

}  // namespace dravo::model
