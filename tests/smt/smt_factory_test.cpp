/*
 * Tests SmtFactory's term building. Variables and constants are interned, so equal requests return
 * the same Node pointer, and tests compare pointers directly. Builders keep children exactly as
 * given, and print_formula renders each operator kind shown. Accessors throw when handed the wrong
 * kind of node. Errors are compared as the "Kind: message" text that error_text gives.
 */
#include <gtest/gtest.h>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "smt/smt_factory.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::smt {
namespace {

using dravo::testing::error_text;
using dravo::testing::text_of;

class SmtFactoryTest : public ::testing::Test {
 protected:
  // Renders a formula with print_formula, so expectations read as formula text.
  std::string text(Node* f) { return text_of(print_formula{f}); }

  Environment env;
  SmtFactory factory{env};
};

TEST_F(SmtFactoryTest, VariablesAreInternedByNameAndType) {
  Node* x = factory.make_variable("x", factory.real_type());
  EXPECT_EQ(factory.make_variable("x", factory.real_type()), x);
  // Redefining a name with another type fails, and the message names the type already recorded.
  EXPECT_EQ(error_text([&] { factory.make_variable("x", factory.boolean_type()); }),
            "RedefinitionError: Variable 'x' already defined as real");
  EXPECT_EQ(factory.get_variable_type(x), factory.real_type());
  // A function type names the kind of its result.
  SmtType* f_type = factory.function_type({factory.real_type()}, factory.integer_type());
  factory.make_variable("f", f_type);
  EXPECT_EQ(error_text([&] { factory.make_variable("f", factory.real_type()); }),
            "RedefinitionError: Variable 'f' already defined as integer");
  // Equal signatures still give distinct types.
  EXPECT_NE(factory.function_type({factory.real_type()}, factory.integer_type()), f_type);
}

TEST_F(SmtFactoryTest, FreshVariablesSkipTakenNames) {
  // Fresh names are "__fv_" plus a counter, and a taken name is skipped. __fv_0 is free; __fv_1 is
  // taken, so __fv_2 is used and the counter ends at 3.
  factory.make_variable("__fv_1", factory.boolean_type());
  EXPECT_EQ(factory.get_variable_name(factory.make_fresh_variable(factory.real_type())), "__fv_0");
  EXPECT_EQ(factory.get_variable_name(factory.make_fresh_variable(factory.real_type())), "__fv_2");
  EXPECT_EQ(factory.fresh_counter(), 3u);
  // A prefix replaces "__fv_", and the shared counter continues, so this gives aux3.
  EXPECT_EQ(factory.get_variable_name(factory.make_fresh_variable(factory.real_type(), "aux")),
            "aux3");
}

TEST_F(SmtFactoryTest, ConstantsAreInternedByValueAndKind) {
  EXPECT_EQ(factory.make_rational_constant(rational(3, 2)),
            factory.make_rational_constant(rational(3, 2)));
  // Rational 2 and integer 2 are distinct nodes, because interning also keys on kind, yet both
  // print as "2".
  Node* rational_two = factory.make_rational_constant(2);
  Node* integer_two = factory.make_integer_constant(2);
  EXPECT_NE(rational_two, integer_two);
  EXPECT_EQ(text(rational_two), "2");
  EXPECT_EQ(text(integer_two), "2");
  EXPECT_EQ(text(factory.make_rational_constant(rational(-3, 2))), "-3/2");
  EXPECT_TRUE(factory.is_constant(integer_two));
  EXPECT_TRUE(factory.is_true(factory.make_boolean_constant(true)));
  EXPECT_EQ(factory.get_integer_constant(integer_two), integer(2));
}

TEST_F(SmtFactoryTest, BuildersNeitherSimplifyNorReorder) {
  Node* a = factory.make_variable("a", factory.real_type());
  Node* b = factory.make_variable("b", factory.real_type());
  // The two-argument and the vector form of AND intern to the same node. Swapped operands, and a <
  // b against b > a, give different nodes: nothing is normalised.
  EXPECT_EQ(factory.make_and(a, b), factory.make_and(std::vector<Node*>{a, b}));
  EXPECT_NE(factory.make_and(a, b), factory.make_and(b, a));
  EXPECT_NE(factory.make_lt(a, b), factory.make_gt(b, a));
  // A one-child AND is kept, not replaced by its child.
  EXPECT_EQ(factory.make_and(std::vector<Node*>{a})->n, 1u);
}

TEST_F(SmtFactoryTest, PrintsEveryKind) {
  Node* x = factory.make_variable("x", factory.boolean_type());
  Node* y = factory.make_variable("y", factory.boolean_type());
  Node* a = factory.make_variable("a", factory.real_type());
  Node* b = factory.make_variable("b", factory.real_type());
  SmtType* f_type =
      factory.function_type({factory.real_type(), factory.real_type()}, factory.real_type());
  Node* f = factory.make_variable("f", f_type);
  Node* g = factory.make_variable("g", factory.function_type({}, factory.real_type()));
  // An empty n-ary operator prints "()". Unary minus prints as a product with -1. A nullary
  // application prints "g()".
  const std::vector<std::pair<Node*, std::string>> cases = {
      {factory.make_and(x, factory.make_not(y)), "(x & (! y))"},
      {factory.make_and(std::vector<Node*>{}), "()"},
      {factory.make_or(std::vector<Node*>{}), "()"},
      {factory.make_plus(std::vector<Node*>{}), "()"},
      {factory.make_or(x, y, x), "(x | y | x)"},
      {factory.make_plus(a, b), "(a + b)"},
      {factory.make_unary_minus(a), "(a * -1)"},
      {factory.make_imply(x, y), "(x -> y)"},
      {factory.make_iff(x, y), "(x <-> y)"},
      {factory.make_equals(a, b), "(a == b)"},
      {factory.make_lt(a, b), "(a < b)"},
      {factory.make_le(a, b), "(a <= b)"},
      {factory.make_gt(a, b), "(a > b)"},
      {factory.make_ge(a, b), "(a >= b)"},
      {factory.make_div(a, b), "(a / b)"},
      {factory.make_minus(a, b), "(a - b)"},
      {factory.make_ite(x, a, b), "(x ? a : b)"},
      {factory.make_boolean_constant(false), "false"},
      {factory.make_function_application(f, {a, b}), "f(a, b)"},
      {factory.make_function_application(g, {}), "g()"},
  };
  for (const auto& [formula, expected] : cases) EXPECT_EQ(text(formula), expected);
  EXPECT_EQ(text_of(FormulaOperatorKind::FUNCTION_APPLICATION), "FUNCTION_APPLICATION");
  // A value that is no known kind throws an InternalError, whose message ends in ": " with nothing
  // after it.
  EXPECT_EQ(error_text([] { text_of(static_cast<FormulaOperatorKind>(21)); }),
            "InternalError: Unknown Node type Encountered in FormulaOperatorKind Printing: ");
}

TEST_F(SmtFactoryTest, AccessorsRefuseOtherKinds) {
  // Each getter checks the node's kind first. An integer getter refuses even a rational constant
  // whose value is a whole number.
  Node* one = factory.make_rational_constant(1);
  Node* x = factory.make_variable("x", factory.real_type());
  EXPECT_EQ(error_text([&] { factory.get_variable_name(one); }),
            "InvalidParameterError: A variable was expected");
  EXPECT_EQ(error_text([&] { factory.get_variable_type(one); }),
            "InvalidParameterError: A variable was expected");
  EXPECT_EQ(error_text([&] { factory.get_rational_constant(x); }),
            "InvalidParameterError: A rational constant was expected");
  EXPECT_EQ(error_text([&] { factory.get_integer_constant(one); }),
            "InvalidParameterError: An integer constant was expected");
  EXPECT_EQ(error_text([&] { factory.get_applied_function(x); }),
            "InvalidParameterError: A function application was expected");
}

}  // namespace
}  // namespace dravo::smt
