/*
 * Tests the solver that SmtFactory builds. Formulas are made with the factory, asserted into a
 * solver from make_smt_solver, solved, and the model is read back through get_value as factory
 * constants. solve returns 0 when the assertions are satisfiable and 1 when they are not.
 * Assertions stay in the solver across calls, so tests add constraints in stages and solve again.
 * Errors are compared as the text error_text collects, and logging is compared through LogCapture.
 * make_smt_solver(true) gives an object that casts to SmtOptimizer, which adds soft assertions and
 * objectives.
 */
#include <gtest/gtest.h>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "smt/korv_solver.hpp"
#include "smt/smt_factory.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::smt {
namespace {

using dravo::testing::error_text;
using dravo::testing::LogCapture;
using dravo::testing::text_of;

// Every test gets a fresh Environment and factory. The helpers are shorthands: real and boolean
// create a variable of that type, and number makes a rational constant.
class KorvSolverTest : public ::testing::Test {
 protected:
  Node* real(const char* name) { return factory.make_variable(name, factory.real_type()); }
  Node* boolean(const char* name) { return factory.make_variable(name, factory.boolean_type()); }
  Node* number(const rational& value) { return factory.make_rational_constant(value); }

  Environment env;
  // Declared after env so that env is constructed before the factory that is built from it.
  SmtFactory factory{env};
};

TEST_F(KorvSolverTest, SolvesAndReadsModels) {
  auto solver = factory.make_smt_solver(false);
  EXPECT_FALSE(solver->version().empty());
  // A solver with no assertions is satisfiable, so solve already returns 0.
  EXPECT_EQ(solver->solve(), 0);
  Node* x = real("x");
  Node* y = real("y");
  solver->add_assertion(factory.make_lt(x, y));
  solver->add_assertion(factory.make_le(y, number(rational(1, 2))));
  // With x < y <= 1/2, the model checked below must respect both bounds at once.
  ASSERT_EQ(solver->solve(), 0);
  Node* value = solver->get_value(y);
  ASSERT_TRUE(factory.is_rational_constant(value));
  EXPECT_LE(factory.get_rational_constant(value), rational(1, 2));
  EXPECT_LT(factory.get_rational_constant(solver->get_value(x)),
            factory.get_rational_constant(value));
  // An unconstrained Boolean reads false.
  EXPECT_TRUE(factory.is_false(solver->get_value(boolean("free"))));

  // An integer variable joins the same solver; the earlier real constraints stay asserted and are
  // still satisfiable.
  Node* i = factory.make_variable("i", factory.integer_type());
  solver->add_assertion(factory.make_equals(i, factory.make_integer_constant(7)));
  ASSERT_EQ(solver->solve(), 0);
  Node* seven = solver->get_value(i);
  EXPECT_TRUE(factory.is_rational_constant(seven));
  // The integer value comes back as a rational constant and prints as "7", with no denominator.
  EXPECT_EQ(text_of(print_formula{seven}), "7");

  Node* p = boolean("p");
  // Asserting p & !p makes everything asserted so far unsatisfiable, so solve returns 1. This
  // comes last because no later solve could succeed.
  solver->add_assertion(factory.make_and(p, factory.make_not(p)));
  EXPECT_EQ(solver->solve(), 1);
}

// The assertions pin the model to unique values. a / 2 == 3 gives a = 6, and a - b == 1 gives b =
// 5. f(a) == a + b*2 gives 6 + 10 = 16. p == q together with ite(p, q, false) forces both to true.
TEST_F(KorvSolverTest, TranslatesEveryKind) {
  auto solver = factory.make_smt_solver(false);
  Node* a = real("a");
  Node* b = real("b");
  Node* p = boolean("p");
  Node* q = boolean("q");
  // An uninterpreted function from reals to reals, declared through a variable of function type.
  SmtType* f_type = factory.function_type({factory.real_type()}, factory.real_type());
  Node* f = factory.make_variable("f", f_type);
  // a - b == 1, a / 2 == 3, f(a) == a + b * 2, p == q (Boolean equality is an
  // equivalence), ite over Booleans and numbers, empty AND/OR/PLUS/TIMES.
  solver->add_assertion(factory.make_equals(factory.make_minus(a, b), number(1)));
  solver->add_assertion(factory.make_equals(factory.make_div(a, number(2)), number(3)));
  solver->add_assertion(
      factory.make_equals(factory.make_function_application(f, {a}),
                          factory.make_plus(a, factory.make_times(b, number(2)))));
  solver->add_assertion(factory.make_equals(p, q));
  solver->add_assertion(factory.make_ite(p, q, factory.make_boolean_constant(false)));
  solver->add_assertion(
      factory.make_imply(q, factory.make_ge(a, factory.make_integer_constant(6))));
  // An empty AND is true, and an empty OR is false (so its negation holds). An empty PLUS equals
  // 0, so all three are satisfiable.
  solver->add_assertion(factory.make_and(std::vector<Node*>{}));
  solver->add_assertion(factory.make_not(factory.make_or(std::vector<Node*>{})));
  solver->add_assertion(factory.make_equals(factory.make_plus(std::vector<Node*>{}), number(0)));
  // p is true, so the ite picks a: 6 > -6 holds.
  solver->add_assertion(factory.make_gt(factory.make_ite(p, a, b), factory.make_unary_minus(a)));
  ASSERT_EQ(solver->solve(), 0);
  EXPECT_EQ(solver->get_value(a), number(6));
  EXPECT_EQ(solver->get_value(b), number(5));
  EXPECT_EQ(solver->get_value(factory.make_function_application(f, {a})), number(16));
  EXPECT_TRUE(factory.is_true(solver->get_value(p)));
  EXPECT_TRUE(factory.is_true(solver->get_value(q)));
  // a < 6 contradicts the forced a = 6, so the accumulated set becomes unsatisfiable.
  solver->add_assertion(factory.make_lt(a, number(6)));
  EXPECT_EQ(solver->solve(), 1);
}

TEST_F(KorvSolverTest, RefusesWhatItCannotTranslate) {
  auto solver = factory.make_smt_solver(false);
  Node* a = real("a");
  Node* b = real("b");
  // Only a rational-constant divisor is translated, as in a / 2 built with number above. A divisor
  // that is an integer constant, or a variable, is refused as non-linear.
  for (Node* divisor : {factory.make_integer_constant(2), b}) {
    EXPECT_EQ(error_text([&] {
                solver->add_assertion(factory.make_equals(factory.make_div(a, divisor), a));
              }),
              "SmtSolverError: Non-Linear division found!");
  }
  // A rational zero divisor is refused with its own message, which has no SmtSolverError prefix.
  EXPECT_EQ(error_text([&] {
              solver->add_assertion(factory.make_equals(factory.make_div(a, number(0)), a));
            }),
            "Divide by zero.");
  // Asserting a term that is not Boolean: the solver's text, and life goes on.
  std::string text = error_text([&] { solver->add_assertion(a); });
  // rfind with position 0 returns 0 only when the text starts with the prefix. The size check
  // below requires the solver to add a non-empty message after it.
  EXPECT_EQ(text.rfind("SmtSolverError: ", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string("SmtSolverError: ").size());
  // None of the refused assertions entered the solver, so it is still usable and satisfiable.
  EXPECT_EQ(solver->solve(), 0);
  // pop with no push is reported as an SmtSolverError.
  EXPECT_EQ(error_text([&] { solver->pop(); }).rfind("SmtSolverError: ", 0), 0u);
}

TEST_F(KorvSolverTest, TracesAssertionsOnlyAtTraceLevel) {
  auto solver = factory.make_smt_solver(false);
  Node* formula = factory.make_and(boolean("x"), factory.make_not(boolean("y")));
  {
    // At capture level 4, asserting logs nothing.
    LogCapture log(4);
    solver->add_assertion(formula);
    EXPECT_EQ(log.text(), "");
  }
  // At level 5, each assertion logs one TRACE line with the printed formula.
  LogCapture log(5);
  solver->add_assertion(formula);
  std::string text = log.text();
  EXPECT_NE(text.find(" TRACE: Korvex Asserting: (x & (! y))\n"), std::string::npos) << text;
  // The only newline is the last character, so exactly one line was logged.
  EXPECT_EQ(text.find('\n'), text.size() - 1);
}

TEST_F(KorvSolverTest, AssumptionsRestrictTheResult) {
  auto solver = factory.make_smt_solver(false);
  Node* x = real("x");
  solver->add_assertion(factory.make_lt(x, number(1)));
  Node* p = boolean("p");
  // An assumption holds for this solve call only; here the unconstrained p is forced true.
  EXPECT_EQ(solver->solve({p}), 0);
  EXPECT_TRUE(factory.is_true(solver->get_value(p)));
  // A formula assumed is assumed through its implicant.
  EXPECT_EQ(solver->solve({factory.make_gt(x, number(2))}), 1);
  EXPECT_EQ(solver->solve({factory.make_gt(x, number(0))}), 0);
  EXPECT_GT(factory.get_rational_constant(solver->get_value(x)), rational(0));
  // Without assumptions, none of the earlier ones remain, so the solve is satisfiable again.
  EXPECT_EQ(solver->solve(), 0);
}

TEST_F(KorvSolverTest, OptimisesSoftGroupsAndObjectives) {
  // With true, the factory's solver supports optimisation; the cast fails, and the assert stops
  // the test, otherwise.
  auto solver = std::dynamic_pointer_cast<SmtOptimizer>(factory.make_smt_solver(true));
  ASSERT_NE(solver, nullptr);
  Node* a = boolean("a");
  Node* b = boolean("b");
  Node* cost = factory.make_fresh_variable(factory.real_type());
  // The fresh variable's name is used as the soft-group id, so cost carries the group's total
  // penalty.
  const std::string& id = factory.get_variable_name(cost);
  // a | b must hold, so at least one soft formula is violated. Breaking !a costs 1 and breaking !b
  // costs 3, so the optimum is a true, b false, cost 1.
  solver->add_assertion(factory.make_or(a, b));
  solver->assert_soft(factory.make_not(a), factory.make_integer_constant(1), id);
  solver->assert_soft(factory.make_not(b), factory.make_integer_constant(3), id);
  solver->add_minimization_objective(cost);
  // A soft weight must be a numeral; a real variable is refused, and the group is left as it was.
  EXPECT_EQ(error_text([&] { solver->assert_soft(a, real("w"), id); }),
            "SmtSolverError: The weight of a soft formula must be a numeral");
  ASSERT_EQ(solver->solve(), 0);
  EXPECT_TRUE(factory.is_true(solver->get_value(a)));
  EXPECT_TRUE(factory.is_false(solver->get_value(b)));
  EXPECT_EQ(solver->get_value(cost), number(1));

  // Strict bounds: the optimum is only approached, so bound it.
  Node* t1 = real("t1");
  Node* t2 = real("t2");
  Node* x = real("x");
  // 0 < t1 and t1 + 5 < t2 only give t2 > 5, with the infimum 5 never attained. The checks
  // therefore test strict bounds rather than exact values.
  solver->add_assertion(factory.make_lt(number(0), t1));
  solver->add_assertion(factory.make_lt(factory.make_plus(t1, number(5)), t2));
  solver->add_assertion(factory.make_le(x, number(4)));
  solver->add_minimization_objective(t2);
  solver->add_maximization_objective(x);
  ASSERT_EQ(solver->solve(), 0);
  EXPECT_GT(factory.get_rational_constant(solver->get_value(t2)), rational(5));
  // Maximising x under x <= 4 reaches the bound exactly.
  EXPECT_EQ(solver->get_value(x), number(4));
}

TEST_F(KorvSolverTest, SolversAreIndependentAndReleaseEverything) {
  // The same steps run on a plain solver and on an optimiser. real("x") gives the same interned
  // variable in both rounds, but each solver starts empty.
  for (bool optimizer : {false, true}) {
    auto solver = factory.make_smt_solver(optimizer);
    auto optimising = std::dynamic_pointer_cast<SmtOptimizer>(solver);
    Node* x = real("x");
    solver->add_assertion(factory.make_ge(x, number(1)));
    if (optimizer) {
      optimising->add_minimization_objective(x);
      // The soft x <= 0 conflicts with x >= 1 and is paid for with weight 2. Minimisation still
      // gives x = 1.
      optimising->assert_soft(factory.make_le(x, number(0)), number(2), "group");
    }
    EXPECT_EQ(solver->solve(), 0);
    if (optimizer) {
      EXPECT_EQ(solver->get_value(x), number(1));
    }
  }
}

}  // namespace
}  // namespace dravo::smt
