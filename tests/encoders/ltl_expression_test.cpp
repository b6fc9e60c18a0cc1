#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/errors.hpp"
#include "encoders/ltl_expression_factory.hpp"

namespace dravo::ltl {
namespace {

std::string text(const Node* e) {
  std::ostringstream out;
  out << print_ltl_expression(e);
  return out.str();
}

class LtlExpressionTest : public ::testing::Test {
 protected:
  LtlExpressionFactory f;
  Node* a = f.make_variable_reference(f.make_variable("a", nullptr));
  Node* b = f.make_variable_reference(f.make_variable("b", nullptr));
  Node* c = f.make_variable_reference(f.make_variable("c", nullptr));
};

TEST_F(LtlExpressionTest, LeavesAreInternedByValue) {
  EXPECT_EQ(f.make_rational_constant(rational(1, 2)), f.make_rational_constant(rational(2, 4)));
  EXPECT_NE(f.make_rational_constant(rational(3)), f.make_integer_constant(integer(3)));
  EXPECT_EQ(f.make_integer_constant(integer(7)), f.make_integer_constant(integer("7")));
  EXPECT_EQ(f.make_instance_constant("o1"), f.make_instance_constant("o1"));
  EXPECT_NE(f.make_instance_constant("o1"), f.make_instance_constant("o2"));
  EXPECT_EQ(f.make_boolean_constant(true), f.make_boolean_constant(true));
  EXPECT_NE(f.make_boolean_constant(true), f.make_boolean_constant(false));
}

TEST_F(LtlExpressionTest, OperatorsAreInternedButNotNormalised) {
  EXPECT_EQ(f.make_and(a, b), f.make_and(std::vector<Node*>{a, b}));
  EXPECT_NE(f.make_and(a, b), f.make_and(b, a));
  EXPECT_NE(f.make_and(a, b), f.make_or(a, b));
  EXPECT_EQ(f.make_g(f.make_not(a)), f.make_g(f.make_not(a)));
  // Equality and equivalence are different nodes that print alike.
  EXPECT_NE(f.make_equals(a, b), f.make_iff(a, b));
  EXPECT_EQ(text(f.make_equals(a, b)), text(f.make_iff(a, b)));
}

TEST_F(LtlExpressionTest, VariablesWithOneNameStayDistinct) {
  Variable* x1 = f.make_variable("x", nullptr);
  Variable* x2 = f.make_variable("x", nullptr);
  EXPECT_NE(x1, x2);
  Node* r1 = f.make_variable_reference(x1);
  Node* r2 = f.make_variable_reference(x2);
  EXPECT_NE(r1, r2);
  EXPECT_EQ(r1, f.make_variable_reference(x1));
  EXPECT_EQ(text(r1), text(r2));
  EXPECT_EQ(LtlExpressionFactory::get_variable_from_reference(r2), x2);

  Variable copy(*x1);
  EXPECT_EQ(copy.name(), "x");
  std::ostringstream out;
  out << copy;
  EXPECT_EQ(out.str(), "x");
}

TEST_F(LtlExpressionTest, PrintsSmvText) {
  Variable* x = f.make_variable("x", nullptr);
  Node* xr = f.make_variable_reference(x);
  Node* y = f.make_variable_reference(f.make_variable("y", nullptr));
  const struct {
    Node* node;
    const char* expected;
  } cases[] = {
      {f.make_rational_constant(rational(3)), "f'3/1"},
      {f.make_rational_constant(rational(0)), "f'0/1"},
      {f.make_rational_constant(rational(1, 2)), "f'1/2"},
      {f.make_rational_constant(rational(-3)), "f'-3/1"},
      {f.make_integer_constant(integer(3)), "3"},
      {f.make_integer_constant(integer(-1)), "-1"},
      {f.make_instance_constant("truck_1"), "truck_1"},
      {f.make_boolean_constant(true), "TRUE"},
      {f.make_boolean_constant(false), "FALSE"},
      {f.make_not(f.make_equals(xr, y)), "!(x = y)"},
      {f.make_x(f.make_not(xr)), "(X !x)"},
      {f.make_unary_minus(xr), "(x * -1)"},
      {f.make_or(std::vector<Node*>{a, b, c}), "(a | b | c)"},
      {f.make_and(f.make_and(a, b), c), "((a & b) & c)"},
      {f.make_and(std::vector<Node*>{a}), "a"},
      {f.make_plus(std::vector<Node*>{a}), "a"},
      {f.make_plus(std::vector<Node*>{a, b, c}), "(a + b + c)"},
      {f.make_times(a, b), "(a * b)"},
      {f.make_imply(a, b), "(a -> b)"},
      {f.make_lt(a, b), "(a < b)"},
      {f.make_le(a, b), "(a <= b)"},
      {f.make_gt(a, b), "(a > b)"},
      {f.make_ge(a, b), "(a >= b)"},
      {f.make_div(a, b), "(a / b)"},
      {f.make_minus(a, b), "(a - b)"},
      {f.make_u(a, b), "(a U b)"},
      {f.make_next(a), "next(a)"},
      {f.make_g(a), "(G a)"},
      {f.make_f(a), "(F a)"},
      {f.make_g(f.make_imply(f.make_not(f.make_equals(a, f.make_next(a))), b)),
       "(G (!(a = next(a)) -> b))"},
  };
  for (const auto& item : cases) EXPECT_EQ(text(item.node), item.expected);
}

// An empty n-ary node is its operator's neutral element, so the text around
// it stays well-formed SMV.
TEST_F(LtlExpressionTest, EmptyOperatorsPrintTheirNeutralElement) {
  const std::vector<Node*> none;
  EXPECT_EQ(text(f.make_and(none)), "TRUE");
  EXPECT_EQ(text(f.make_or(none)), "FALSE");
  EXPECT_EQ(text(f.make_plus(none)), "0");
  EXPECT_EQ(text(f.make_times(none)), "1");
  EXPECT_EQ(text(f.make_g(f.make_imply(f.make_not(f.make_equals(a, f.make_next(a))),
                                       f.make_or(none)))),
            "(G (!(a = next(a)) -> FALSE))");
  EXPECT_NE(f.make_and(none), f.make_boolean_constant(true));
}

TEST_F(LtlExpressionTest, KindTestsAndAccessors) {
  Node* three = f.make_integer_constant(integer(3));
  Node* half = f.make_rational_constant(rational(1, 2));
  EXPECT_TRUE(LtlExpressionFactory::is_constant(three));
  EXPECT_TRUE(LtlExpressionFactory::is_constant(f.make_instance_constant("o")));
  EXPECT_TRUE(LtlExpressionFactory::is_constant(f.make_boolean_constant(false)));
  EXPECT_FALSE(LtlExpressionFactory::is_constant(a));
  EXPECT_TRUE(LtlExpressionFactory::is_boolean_constant(f.make_boolean_constant(false)));
  EXPECT_FALSE(LtlExpressionFactory::get_boolean_constant(f.make_boolean_constant(false)));
  EXPECT_EQ(LtlExpressionFactory::get_rational_constant(half), rational(1, 2));
  EXPECT_EQ(LtlExpressionFactory::get_integer_constant(three), integer(3));
  EXPECT_EQ(LtlExpressionFactory::get_instance_constant(f.make_instance_constant("o")), "o");

  EXPECT_TRUE(LtlExpressionFactory::is_zero(f.make_integer_constant(integer(0))));
  EXPECT_TRUE(LtlExpressionFactory::is_zero(f.make_rational_constant(rational(0))));
  EXPECT_FALSE(LtlExpressionFactory::is_zero(half));
  EXPECT_FALSE(LtlExpressionFactory::is_zero(a));
}

TEST_F(LtlExpressionTest, AccessorsRefuseOtherKinds) {
  Node* three = f.make_integer_constant(integer(3));
  auto message = [](auto call) {
    try {
      call();
    } catch (const InvalidParameterError& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { LtlExpressionFactory::get_boolean_constant(three); }),
            "InvalidParameterError: A boolean constant was expected");
  EXPECT_EQ(message([&] { LtlExpressionFactory::get_rational_constant(three); }),
            "InvalidParameterError: A rational constant was expected");
  EXPECT_EQ(message([&] { LtlExpressionFactory::get_integer_constant(a); }),
            "InvalidParameterError: An integer constant was expected");
  EXPECT_EQ(message([&] { LtlExpressionFactory::get_instance_constant(a); }),
            "InvalidParameterError: An instance constant was expected");
  EXPECT_EQ(message([&] { LtlExpressionFactory::get_variable_from_reference(three); }),
            "InvalidParameterError: A variable reference was expected");
}

}  // namespace
}  // namespace dravo::ltl
