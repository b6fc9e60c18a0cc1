// LTL nodes: sharing by structure and their SMV text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/environment.hpp"
#include "encoders/ltl_expression_factory.hpp"
#include "model/model_factory.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::testing {
namespace {

// Fixture with one LTL factory and three boolean variables a, b and c for building formulas.
class LtlExpressionTest : public ::testing::Test {
 protected:
  // Prints a node through print_ltl_expression and turns the result into a string with text_of.
  std::string smv(Node* e) { return text_of(print_ltl_expression(e)); }
  // Creates a new variable on each call, even for a name already used.
  Node* variable(const std::string& name) {
    return ltl.make_variable_reference(
        ltl.make_variable(name, env.model_factory->make_boolean_type()));
  }

  Environment env;
  // Declared before a, b and c, whose initialisers call variable() and so need the factory built
  // first.
  ltl::LtlExpressionFactory ltl;
  Node* a = variable("a");
  Node* b = variable("b");
  Node* c = variable("c");
};

// The factory shares nodes by structure: building an equal expression returns the same pointer.
TEST_F(LtlExpressionTest, EqualStructuresAreOneNode) {
  Node* half = ltl.make_rational_constant(rational(integer(1), integer(2)));
  // 1/2 and 2/4 are equal rationals and give one node.
  EXPECT_EQ(half, ltl.make_rational_constant(rational(integer(2), integer(4))));
  // A rational 3 and an integer 3 differ in kind, so they are two nodes.
  EXPECT_NE(ltl.make_rational_constant(rational(3)), ltl.make_integer_constant(integer(3)));
  // The two-argument and the vector form of make_and build the same node.
  EXPECT_EQ(ltl.make_and(a, b), ltl.make_and(std::vector<Node*>{a, b}));
  // Operand order is part of the structure, so a & b and b & a are distinct nodes.
  EXPECT_NE(ltl.make_and(a, b), ltl.make_and(b, a));
  EXPECT_EQ(ltl.make_instance_constant("l1"), ltl.make_instance_constant("l1"));

  // Two variables of one name are two variables, printed alike.
  Node* other_a = variable("a");
  EXPECT_NE(other_a, a);
  // Variables are shared by identity, not by name, yet both print as a.
  EXPECT_NE(ltl.get_variable_from_reference(other_a), ltl.get_variable_from_reference(a));
  EXPECT_EQ(smv(other_a), smv(a));
}

TEST_F(LtlExpressionTest, SmvText) {
  Node* x = variable("x");
  Node* y = variable("y");
  // Rationals print as f'numerator/denominator with the sign on the numerator, while integers
  // print bare. Unary minus prints as multiplication by -1, and iff prints as =.
  const std::vector<std::pair<Node*, std::string>> cases = {
      {ltl.make_rational_constant(rational(3)), "f'3/1"},
      {ltl.make_rational_constant(rational(0)), "f'0/1"},
      {ltl.make_rational_constant(rational(integer(-1), integer(2))), "f'-1/2"},
      {ltl.make_integer_constant(integer(3)), "3"},
      {ltl.make_integer_constant(integer(-1)), "-1"},
      {ltl.make_not(ltl.make_equals(x, y)), "!(x = y)"},
      {ltl.make_iff(x, y), "(x = y)"},
      {ltl.make_x(ltl.make_not(x)), "(X !x)"},
      {ltl.make_g(ltl.make_f(x)), "(G (F x))"},
      {ltl.make_u(x, y), "(x U y)"},
      {ltl.make_next(x), "next(x)"},
      {ltl.make_imply(x, ltl.make_boolean_constant(false)), "(x -> FALSE)"},
      {ltl.make_unary_minus(x), "(x * -1)"},
      {ltl.make_or(std::vector<Node*>{a, b, c}), "(a | b | c)"},
      {ltl.make_and(ltl.make_and(a, b), c), "((a & b) & c)"},
      {ltl.make_and(std::vector<Node*>{a}), "a"},
      {ltl.make_minus(ltl.make_div(x, y), ltl.make_plus(x, y)), "((x / y) - (x + y))"},
      {ltl.make_le(x, ltl.make_instance_constant("l1")), "(x <= l1)"},
      // Empty operators print their neutral elements, so the text stays a formula.
      {ltl.make_imply(x, ltl.make_and(std::vector<Node*>{})), "(x -> TRUE)"},
      {ltl.make_or(std::vector<Node*>{}), "FALSE"},
      {ltl.make_plus(std::vector<Node*>{}), "0"},
      {ltl.make_times(std::vector<Node*>{}), "1"},
  };
  // Each node's text must match exactly, parentheses included.
  for (const auto& [node, text] : cases) EXPECT_EQ(smv(node), text);
}

// Each typed getter throws InvalidParameterError when given a node of another kind.
TEST_F(LtlExpressionTest, AccessorsCheckTheKind) {
  Node* three = ltl.make_integer_constant(integer(3));
  EXPECT_EQ(error_text([&] { ltl.get_boolean_constant(three); }),
            "InvalidParameterError: A boolean constant was expected");
  EXPECT_EQ(error_text([&] { ltl.get_variable_from_reference(three); }),
            "InvalidParameterError: A variable reference was expected");
  EXPECT_EQ(error_text([&] { ltl.get_instance_constant(three); }),
            "InvalidParameterError: An instance constant was expected");
  EXPECT_EQ(error_text([&] { ltl.get_rational_constant(three); }),
            "InvalidParameterError: A rational constant was expected");
  EXPECT_EQ(error_text([&] { ltl.get_integer_constant(a); }),
            "InvalidParameterError: An integer constant was expected");
  EXPECT_TRUE(ltl.get_boolean_constant(ltl.make_boolean_constant(true)));
  // is_zero is false for a variable and true for a zero constant of either numeric kind.
  EXPECT_FALSE(ltl.is_zero(a));
  EXPECT_TRUE(ltl.is_zero(ltl.make_rational_constant(rational(0))));
  EXPECT_TRUE(ltl.is_zero(ltl.make_integer_constant(integer(0))));
  // An instance constant counts as a constant, while a variable reference does not.
  EXPECT_TRUE(ltl.is_constant(ltl.make_instance_constant("l1")));
  EXPECT_FALSE(ltl.is_constant(a));

  auto* variable = ltl.get_variable_from_reference(a);
  // change_type changes the variable in place, so the new type reads back and the printed name is
  // unchanged.
  variable->change_type(env.model_factory->make_integer_type());
  EXPECT_EQ(variable->type(), env.model_factory->make_integer_type());
  EXPECT_EQ(text_of(*variable), "a");
}

}  // namespace
}  // namespace dravo::testing
