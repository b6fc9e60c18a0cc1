// Constant folding.

#include <cmath>
#include <stdexcept>

#include "expressions/expression_simplifier.hpp"
#include "model/constant.hpp"
#include "model/function_value.hpp"
#include "model/parameter.hpp"
#include "model_walker_test_support.hpp"

namespace dravo::testing {
namespace {

using model::ExpressionSimplifier;

// Simplifies through one `ExpressionSimplifier` on the fixture's environment. It sets up boolean
// symbols x and y, a numeric symbol n, and the two boolean constants for the cases below.
class SimplifierTest : public ModelWalkerTest {
 protected:
  Node* simplified(Node* e) { return simplifier(e); }
  std::string simplified_text(Node* e) { return printed(simplifier(e)); }

  // The message of the standard exception the simplification throws.
  std::string std_error(Node* e) {
    // Project errors are caught first so their text keeps the class prefix, while standard-library
    // errors give their bare `what()`. An empty string means nothing was thrown, so a comparison
    // against an expected message fails.
    try {
      simplifier(e);
    } catch (const DravoError& error) {
      return error.what();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  ExpressionSimplifier simplifier{env};
  Node* x = boolean("x");
  Node* y = boolean("y");
  Node* n = number("n");
  Node* t = f.make_boolean_constant(true);
  Node* F = f.make_boolean_constant(false);
};

TEST_F(SimplifierTest, FoldsConnectives) {
  struct Case {
    Node* input;
    std::string text;
  };
  // Conjunction drops true operands and becomes false on any false operand; disjunction does the
  // reverse. A single survivor replaces the node, and empty lists become true and false. Double
  // negation is not removed. Imply and iff with a constant side reduce to the other side or its
  // negation. In the last case, or(y, true) becomes true, the conjunction becomes x, and the
  // result is not x.
  const Case cases[] = {
      {f.make_and({x, t, y}), "(x and y)"},
      {f.make_and(t, t), "true"},
      {f.make_and(x, t), "x"},
      {f.make_and({x, F, y}), "false"},
      {f.make_or({x, t, y}), "true"},
      {f.make_or({F, x, F}), "x"},
      {f.make_and(std::vector<Node*>{}), "true"},
      {f.make_or(std::vector<Node*>{}), "false"},
      {f.make_not(t), "false"},
      {f.make_not(f.make_not(x)), "(not (not x))"},
      {f.make_imply(x, F), "(not x)"},
      {f.make_imply(x, t), "true"},
      {f.make_imply(F, x), "true"},
      {f.make_imply(t, x), "x"},
      {f.make_imply(x, y), "(x implies y)"},
      {f.make_iff(F, x), "(not x)"},
      {f.make_iff(x, t), "x"},
      {f.make_iff(F, t), "false"},
      {f.make_iff(x, y), "(x == y)"},
      {f.make_not(f.make_and(x, f.make_or(y, t))), "(not x)"},
  };
  for (const auto& c : cases) EXPECT_EQ(simplified_text(c.input), c.text) << printed(c.input);
}

TEST_F(SimplifierTest, FoldsEqualitiesAndComparisons) {
  struct Case {
    Node* input;
    Node* result;
  };
  // Results are compared as pointers because the simplifier returns interned nodes. An equality of
  // a node with itself folds to true. Integer 2 equals rational 2/1 across kinds. A number against
  // a boolean is false. Anything involving the unknown `n` comes back as the same node.
  const Case cases[] = {
      {f.make_equals(n, n), t},
      {f.make_equals(o1, o2), F},
      {f.make_equals(integer_constant(2), rational_constant(2, 1)), t},
      {f.make_equals(integer_constant(2), rational_constant(5, 2)), F},
      {f.make_equals(integer_constant(1), t), F},
      {f.make_equals(integer_constant(1), integer_constant(2)), F},
      {f.make_equals(f.make_plus(integer_constant(1), integer_constant(1)), integer_constant(2)),
       t},
      {f.make_equals(n, integer_constant(2)), f.make_equals(n, integer_constant(2))},
      {f.make_lt(integer_constant(1), rational_constant(3, 2)), t},
      {f.make_ge(integer_constant(2), rational_constant(2, 1)), t},
      {f.make_gt(integer_constant(2), integer_constant(2)), F},
      {f.make_le(rational_constant(-1, 2), integer_constant(0)), t},
      {f.make_lt(n, integer_constant(3)), f.make_lt(n, integer_constant(3))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(simplified(c.input), c.result) << printed(c.input);
  }
}

TEST_F(SimplifierTest, FoldsArithmetic) {
  struct Case {
    Node* input;
    std::string text;
  };
  // Constant operands of a sum are added into one constant placed after the other operands, and a
  // rational among them makes the total rational: 1/2 + 1 = 3/2. 1/2 + 1/2 - 1 gives rational
  // zero, printed "0.0", which is kept, and plus(n, 0) stays a one-operand sum. A zero factor is
  // not absorbed. Integer division truncates toward zero: -7/2 = -3. sqrt(2, 3) is 1.414 =
  // 1414/1000 = 707/500.
  const Case cases[] = {
      {f.make_plus({integer_constant(1), n, integer_constant(2)}), "(n + 3)"},
      {f.make_plus({rational_constant(1, 2), n, integer_constant(1)}), "(n + 3/2)"},
      {f.make_plus(n, integer_constant(0)), "(n)"},
      {f.make_plus({rational_constant(1, 2), rational_constant(-1, 2), integer_constant(3)}), "3"},
      {f.make_plus(rational_constant(1, 2), rational_constant(1, 2)), "1.0"},
      {f.make_plus({rational_constant(1, 2), n, rational_constant(1, 2), integer_constant(-1)}),
       "(n + 0.0)"},
      {f.make_plus(std::vector<Node*>{}), "0"},
      {f.make_times(n, integer_constant(0)), "(n * 0)"},
      {f.make_times({integer_constant(2), rational_constant(1, 2), n}), "(n * 1.0)"},
      {f.make_times({integer_constant(2), integer_constant(3), n}), "(n * 6)"},
      {f.make_times(std::vector<Node*>{}), "1"},
      {f.make_minus(integer_constant(3), integer_constant(1)), "2"},
      {f.make_minus(integer_constant(3), rational_constant(1, 1)), "2.0"},
      {f.make_minus(n, n), "(n - n)"},
      {f.make_div(integer_constant(7), integer_constant(2)), "3"},
      {f.make_div(integer_constant(-7), integer_constant(2)), "-3"},
      {f.make_div(integer_constant(7), rational_constant(2, 1)), "7/2"},
      {f.make_div(n, integer_constant(1)), "(n / 1)"},
      {f.make_sqrt(integer_constant(2), integer_constant(3)), "707/500"},
      {f.make_sqrt(integer_constant(9), integer_constant(0)), "3.0"},
      {f.make_sqrt(n, integer_constant(3)), "(sqrt(n, 3))"},
  };
  for (const auto& c : cases) EXPECT_EQ(simplified_text(c.input), c.text) << printed(c.input);
  // Integer results stay integers; rational ones are rationals even when whole.
  EXPECT_EQ(simplified(f.make_div(integer_constant(7), integer_constant(2))), integer_constant(3));
  EXPECT_EQ(simplified(f.make_sqrt(integer_constant(2), integer_constant(3))),
            rational_constant(707, 500));
}

TEST_F(SimplifierTest, ReportsOperandsThatAreNotNumbers) {
  struct Case {
    Node* input;
    std::string error;
  };
  // A non-number operand fails through the integer accessor. Division by zero, a negative
  // precision and the square root of -4 (NaN as a double) come up as standard-library messages.
  const Case cases[] = {
      {f.make_lt(t, integer_constant(1)),
       "InvalidParameterError: An integer constant was expected"},
      {f.make_plus(integer_constant(1), t),
       "InvalidParameterError: An integer constant was expected"},
      {f.make_sqrt(n, n), "InvalidParameterError: An integer constant was expected"},
      {f.make_sqrt(integer_constant(2), n),
       "InvalidParameterError: An integer constant was expected"},
      {f.make_div(integer_constant(1), integer_constant(0)), "Integer Division by zero."},
      {f.make_sqrt(integer_constant(2), integer_constant(-1)),
       "Attempt to assign a negative value to an unsigned type."},
      {f.make_sqrt(integer_constant(-4), integer_constant(2)),
       "Cannot convert a non-finite number to an integer."},
  };
  for (const auto& c : cases) EXPECT_EQ(std_error(c.input), c.error) << printed(c.input);
}

// A precision beyond the decimal places of a double changes nothing, however
// large; the result is the double's exact value and comes at once.
TEST_F(SimplifierTest, HugePrecisionsKeepTheDoubleValue) {
  // `exact` is the value of the double sqrt(2.0) turned into a rational, which both very large
  // precisions must give.
  const rational exact(std::sqrt(2.0));
  for (const char* digits : {"1000000000000", "1000000000000000000000000000000"}) {
    // The digits are parsed from a string because the larger count does not fit in a long.
    Node* root =
        f.make_sqrt(integer_constant(2), f.make_integer_constant(integer(std::string(digits))));
    EXPECT_EQ(simplified(root), f.make_rational_constant(exact)) << digits;
  }
}

TEST_F(SimplifierTest, SetEqualityIgnoresOrderAndRepetition) {
  Node* one = integer_constant(1);
  Node* two = integer_constant(2);
  struct Case {
    Node* left;
    Node* right;
    std::string text;
  };
  // Sets fold to true when each element has a match on the other side, whatever the order or
  // repetition. Integer 1 matches rational 1, nested sets are compared the same way, and `n`
  // matches itself. They fold to false when some element has no match. They stay when unknown
  // elements might still match.
  const Case cases[] = {
      {f.make_set_constant({o1, o2}), f.make_set_constant({o2, o1}), "true"},
      {f.make_set_constant({one, two}), f.make_set_constant({two, one, one}), "true"},
      {f.make_set_constant({one}), f.make_set_constant({rational_constant(1, 1)}), "true"},
      {f.make_set_constant({f.make_set_constant({one, two})}),
       f.make_set_constant({f.make_set_constant({two, one})}), "true"},
      {f.make_set_constant({n, one}), f.make_set_constant({one, n}), "true"},
      {f.make_set_constant({one, two}), f.make_set_constant({one}), "false"},
      {f.make_set_constant({o1}), f.make_set_constant({o2}), "false"},
      {f.make_set_constant({}), f.make_set_constant({one}), "false"},
      {f.make_set_constant({t}), f.make_set_constant({one}), "false"},
      // Values not known: the equality stays.
      {f.make_set_constant({n, one}), f.make_set_constant({one, two}), "({n, 1} == {1, 2})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(simplified_text(f.make_equals(c.left, c.right)), c.text)
        << printed(c.left) << " == " << printed(c.right);
  }
  // Elements are simplified before the sets are compared.
  EXPECT_EQ(simplified(f.make_equals(f.make_set_constant({f.make_plus(one, one)}),
                                     f.make_set_constant({two}))),
            t);
}

TEST_F(SimplifierTest, ConstantApplicationsTakeTheirValues) {
  auto p = std::make_shared<model::ParameterImpl>("p", mf.make_integer_type());
  auto value = std::make_shared<model::FunctionValueImpl>();
  // The value table of constant `c` maps argument 2 to 20.
  value->add_assignment({integer_constant(2)}, integer_constant(20));
  auto c = mf.make_constant("c", mf.make_integer_type(), {}, {p}, {{"", value}});
  Node* two = f.make_plus(integer_constant(1), integer_constant(1));
  // The argument plus(1, 1) is simplified to 2 before the lookup, giving 20. Argument 3 has no
  // entry, so the reference stays. A non-constant argument is simplified to (n) but cannot be
  // looked up.
  EXPECT_EQ(simplified(f.make_constant_reference(c, {two})), integer_constant(20));
  EXPECT_EQ(simplified_text(f.make_constant_reference(c, {integer_constant(3)})), "c(3)");
  EXPECT_EQ(simplified_text(f.make_constant_reference(c, {f.make_plus(n, integer_constant(0))})),
            "c((n))");

  auto defaulted =
      mf.make_constant("d", mf.make_integer_type(), {}, {p},
                       {{"", std::make_shared<model::FunctionValueImpl>(integer_constant(7))}});
  // A function value built from a single node gives 7 for any argument, including 3, which has no
  // entry of its own.
  EXPECT_EQ(simplified(f.make_constant_reference(defaulted, {integer_constant(3)})),
            integer_constant(7));
}

TEST_F(SimplifierTest, NegationsBuiltForEquivalencesAreSimplifiedToo) {
  // iff(false, e) walks not(e) itself: a constant e folds.
  EXPECT_EQ(simplified(f.make_iff(F, f.make_and(t, t))), F);
  EXPECT_EQ(simplified(f.make_iff(F, x)), f.make_not(x));
  EXPECT_TRUE(simplifier.is_memoized(f.make_not(x)));
}

}  // namespace
}  // namespace dravo::testing
