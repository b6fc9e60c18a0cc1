// Bounds of sums, differences, products, quotients and square roots, and the
// extended-rational arithmetic beneath them.

#include <vector>

#include "model/fluent.hpp"
#include "model/possibly_infinite_rational.hpp"
#include "model/type_checker.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

using Value = PossiblyInfiniteRational;

// Renders a value for comparison. An infinity is shown by its sign alone, since num() throws on
// infinities. A finite value uses the rational's own text, so -3 divided by 2 prints as "-3/2".
std::string text(const Value& v) {
  if (v.is_infinite()) return v.is_non_negative() ? "+inf" : "-inf";
  return v.num().str();
}

// Each case pairs an operation with the text its result must print. Finite operands combine as
// exact rationals, e.g. 2 - (-3) gives 5. An infinite operand carries its sign through, so -3
// times -inf gives +inf and 2 - (-inf) gives +inf.
TEST(PossiblyInfiniteRationalTest, Arithmetic) {
  const Value plus = Value::plus_infinity();
  const Value minus = Value::minus_infinity();
  const Value two(rational(2));
  const Value zero(rational(0));
  const Value minus_three(rational(-3));
  struct Case {
    Value result;
    std::string text;
  };
  const Case cases[] = {
      {two + minus_three, "-1"},     {two + plus, "+inf"},      {minus + two, "-inf"},
      {plus + plus, "+inf"},         {two - minus_three, "5"},  {plus - two, "+inf"},
      {two - plus, "-inf"},          {two - minus, "+inf"},     {plus - minus, "+inf"},
      {minus - plus, "-inf"},        {two * minus_three, "-6"}, {two * minus, "-inf"},
      {minus_three * minus, "+inf"}, {minus * minus, "+inf"},   {plus * minus, "-inf"},
      {zero * plus, "-inf"},         {minus * zero, "-inf"},    {minus_three / two, "-3/2"},
      {plus / minus_three, "-inf"},  {minus / two, "-inf"},     {zero / two, "0"},
      {two.max(plus), "+inf"},       {two.min(minus), "-inf"},  {two.max(minus_three), "2"},
      {minus_three.min(two), "-3"},  {plus.min(minus), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.result), c.text);
  // Zero counts as non-negative while -3 does not; text() relies on the same test to pick the sign
  // of an infinity.
  EXPECT_TRUE(zero.is_non_negative());
  EXPECT_FALSE(minus_three.is_non_negative());
}

// Combinations with no defined value throw InternalError instead of giving a result. These are
// opposite infinities added, like infinities subtracted, an infinite or zero divisor, and reading
// the numerator of an infinity.
TEST(PossiblyInfiniteRationalTest, MeaninglessCombinationsThrow) {
  const Value plus = Value::plus_infinity();
  const Value minus = Value::minus_infinity();
  const Value two(rational(2));
  EXPECT_EQ(error_text([&] { plus.num(); }),
            "InternalError: Accessing num() on an infinite PossiblyInfiniteRational instance");
  EXPECT_EQ(error_text([&] { plus + minus; }),
            "InternalError: Sum between -inf and +inf is not possible");
  EXPECT_EQ(error_text([&] { minus - minus; }),
            "InternalError: Subtraction between -inf and -inf or between +inf and +inf is not "
            "possible");
  EXPECT_EQ(error_text([&] { plus - plus; }),
            "InternalError: Subtraction between -inf and -inf or between +inf and +inf is not "
            "possible");
  EXPECT_EQ(error_text([&] { two / plus; }),
            "InternalError: Division having the divisor not finite is not allowed");
  // The divisor is tested before the dividend.
  EXPECT_EQ(error_text([&] { plus / Value(rational(0)); }),
            "InternalError: Division having the divisor equal to 0 is not possible");
}

// Fixture for the checker's interval arithmetic. Each fluent's declared type supplies the operand
// bounds, and the checker's result type is compared by its printed name.
class BoundPropagationTest : public ModelTest {
 protected:
  // Keeps the declaration owned in fluents, since reading a reference whose fluent has expired
  // throws. Returns an argument-less reference to it.
  Node* fluent(const std::string& name, const std::shared_ptr<model::TypeBase>& type) {
    auto declaration = mf.make_fluent(name, type, {}, {});
    fluents.push_back(declaration);
    return ef.make_fluent_reference(declaration, {});
  }
  std::string type_of(Node* e) { return env.type_checker(e)->reference_name(); }
  // Builds a rational constant even when the denominator is 1. So dividing by rational_constant(2,
  // 1) gives a float result, unlike dividing by integer_constant(2).
  Node* rational_constant(long numerator, long denominator) {
    return ef.make_rational_constant(rational(integer(numerator), integer(denominator)));
  }

  // Owners of the fluents made by fluent(), kept for as long as the test's expressions are
  // checked.
  std::vector<std::shared_ptr<model::FluentImpl>> fluents;
};

TEST_F(BoundPropagationTest, ResultTypes) {
  Node* x = fluent("x", mf.make_integer_type(0, 10));
  Node* half_to_one = fluent("h", mf.make_rational_type(rational(1, 2), rational(1)));
  Node* one_to_three = fluent("a", mf.make_integer_type(1, 3));
  Node* m = fluent("m", mf.make_integer_type(-2, 3));
  Node* four_to_five = fluent("b", mf.make_integer_type(4, 5));
  // The cases below expect this type to be bounded below by 0 and unbounded above, e.g. adding [1,
  // 2] gives [1, infinity].
  Node* natural = fluent("n", mf.make_integer_type(0, true));
  Node* one_to_two = fluent("c", mf.make_integer_type(1, 2));
  Node* y = fluent("y", mf.make_integer_type());
  Node* one_to_seven = fluent("s", mf.make_integer_type(1, 7));
  Node* negative = fluent("g", mf.make_integer_type(-7, -1));
  Node* one_to_five = fluent("d", mf.make_integer_type(1, 5));
  // Bounded above by 4 with no lower bound, as the quotient case shows. Dividing by -2 maps 4 to
  // -2 and the missing lower bound to +infinity, giving [-2, infinity].
  Node* up_to_four = fluent("u", mf.make_rational_type(rational(4), false));
  Node* zero = integer_constant(0);
  Node* two = integer_constant(2);
  struct Case {
    Node* expression;
    std::string type;
  };
  // Bounds combine endpoint by endpoint: [0, 10] - [1, 3] is [0-3, 10-1] = [-3, 9]. A product
  // takes the extremes of its endpoint products, so [-2, 3] * [4, 5] checks -8, -10, 12 and 15 and
  // gives [-10, 15]. Integer division truncates toward zero, so [-7, -1] / 2 is [-3, 0]. A
  // repeated operand counts each time, so x + x + x is [0, 30].
  const Case cases[] = {
      {ef.make_plus(x, integer_constant(1)), "integer [1, 11]"},
      {ef.make_plus(x, half_to_one), "float [1/2, 11]"},
      {ef.make_minus(x, one_to_three), "integer [-3, 9]"},
      {ef.make_times(m, four_to_five), "integer [-10, 15]"},
      {ef.make_plus(natural, one_to_two), "integer [1, infinity]"},
      {ef.make_plus(natural, y), "integer"},
      {ef.make_minus(integer_constant(3), natural), "integer [-infinity, 3]"},
      {ef.make_times(zero, y), "integer [-infinity, 0]"},
      {ef.make_times(y, zero), "integer [-infinity, 0]"},
      {ef.make_times({zero, y, integer_constant(-2)}), "integer [0, infinity]"},
      {ef.make_times(m, up_to_four), "float"},
      {ef.make_div(one_to_seven, two), "integer [0, 3]"},
      {ef.make_div(negative, two), "integer [-3, 0]"},
      {ef.make_div(one_to_seven, rational_constant(2, 1)), "float [1/2, 7/2]"},
      {ef.make_div(negative, integer_constant(-2)), "integer [0, 3]"},
      {ef.make_div(one_to_seven, one_to_five), "integer"},
      {ef.make_div(up_to_four, integer_constant(-2)), "float [-2, infinity]"},
      {ef.make_plus(std::vector<Node*>{}), "integer"},
      {ef.make_times(std::vector<Node*>{}), "integer"},
      {ef.make_plus({x, x, x}), "integer [0, 30]"},
      {ef.make_unary_minus(x), "integer [-10, 0]"},
  };
  // printed() adds the expression's text to a failure, to tell the cases apart.
  for (const auto& c : cases) {
    EXPECT_EQ(type_of(c.expression), c.type) << printed(c.expression);
  }
}

// The type i puts lower bound 5 above upper bound 3. A sum or difference keeps that order and is
// refused. A zero divisor is refused whether it is an integer or a rational constant.
TEST_F(BoundPropagationTest, Failures) {
  Node* x = fluent("x", mf.make_integer_type(0, 10));
  Node* p = fluent("p", mf.make_boolean_type());
  Node* inverted = fluent("i", mf.make_integer_type(5, 3));
  struct Case {
    Node* expression;
    std::string error;
  };
  const Case cases[] = {
      {ef.make_div(x, integer_constant(0)),
       "InternalError: Division having the divisor equal to 0 is not possible"},
      {ef.make_div(x, rational_constant(0, 1)),
       "InternalError: Division having the divisor equal to 0 is not possible"},
      {ef.make_plus(inverted, integer_constant(0)),
       "InternalError: Inconsistent upper-lower bound in type-checking sum"},
      {ef.make_minus(inverted, integer_constant(0)),
       "InternalError: Inconsistent upper-lower bound in type-checking subtraction"},
      // Products and quotients take the least and greatest of their candidate
      // bounds, so only a lone factor keeps the inverted bounds.
      {ef.make_times(std::vector<Node*>{inverted}),
       "InternalError: Inconsistent upper-lower bound in type-checking multiplication"},
      {ef.make_plus({x, p, x}),
       "TypeCheckingError: Found a sum having a non-numeric operand: (x + p + x)"},
      {ef.make_minus(p, x),
       "TypeCheckingError: Found a subtraction having a non-numeric operand: (p - x)"},
      {ef.make_times(x, p),
       "TypeCheckingError: Found a multiplication having a non-numeric operand: (x * p)"},
      {ef.make_div(p, x),
       "TypeCheckingError: Found a division having a non-numeric operand: (p / x)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_text([&] { env.type_checker(c.expression); }), c.error)
        << printed(c.expression);
  }
}

// Bounds feed the assignment check: a value partly outside the target warns,
// one wholly outside is refused; comparisons ignore bounds.
TEST_F(BoundPropagationTest, BoundsReachAssignmentsButNotComparisons) {
  Node* x = fluent("x", mf.make_integer_type(0, 10));
  // [1, 11] overlaps [0, 10] without fitting inside it, so the assignment passes with one warning.
  env.type_checker(ef.make_assign(x, ef.make_plus(x, integer_constant(1))));
  EXPECT_EQ(env.warning_manager.warnings_,
            std::vector<std::string>{
                "Assignment operands bounds not compatible: integer [0, 10] and integer [1, 11]"});
  // [11, 21] shares no value with [0, 10], so this assignment is refused outright.
  Node* far = ef.make_assign(x, ef.make_plus(x, integer_constant(11)));
  EXPECT_EQ(error_text([&] { env.type_checker(far); }),
            "TypeCheckingError: Found an assign having non-compatible operands: (x := (x + 11))");
  // x + 100 lies wholly above x, yet the comparison types as boolean and adds no warning, leaving
  // the count at one.
  EXPECT_EQ(
      env.type_checker(ef.make_lt(ef.make_plus(x, integer_constant(100)), x))->reference_name(),
      "boolean");
  EXPECT_EQ(env.warning_manager.warnings_.size(), 1u);
}

}  // namespace
}  // namespace dravo::testing
