/*
 * Pins the exact printed text for each node kind produced through `print_expression`. It also
 * checks the shorthand for intervals that run from start to end, and how printing handles shared
 * subexpressions, very deep chains, unknown payload kinds and null operands. The `printed` helper
 * renders into a fresh string, while one test shows `print_expression` inserted into a stream
 * between other text.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "expression_test_support.hpp"
#include "expressions/expression_identity.hpp"

namespace dravo::testing {
namespace {

TEST_F(ExpressionTest, PrintedForms) {
  Node* x = symbol("x");
  Node* y = symbol("y");
  Node* one = integer_constant(1);
  Node* start = f.make_start_anchor();
  Node* end = f.make_end_anchor();
  Node* all = f.make_closed_interval(start, end);
  Node* none = nullptr;
  // A rational prints as a fraction unless its denominator is 1, in which case a trailing ".0"
  // sets it apart from an integer. The n-ary operators repeat their infix word between operands,
  // and an empty conjunction prints "()". `iff` prints as "==" just like equals. A start-to-end
  // interval prints as "all" inside its brackets. Contains leaves out the bracketed operand and
  // the label when they are absent.
  const std::vector<std::pair<Node*, std::string>> cases{
      {f.make_rational_constant(rational(integer(10), integer(2))), "5.0"},
      {f.make_rational_constant(rational(integer(1), integer(2))), "1/2"},
      {f.make_rational_constant(rational(-3)), "-3.0"},
      {f.make_rational_constant(rational(integer(-3), integer(4))), "-3/4"},
      {integer_constant(-3), "-3"},
      {f.make_boolean_constant(true), "true"},
      {f.make_boolean_constant(false), "false"},
      {x, "unresolved<x>"},
      {f.make_unresolved_symbol("f", {x, one}), "unresolved<f>(unresolved<x>, 1)"},
      {f.make_and(std::vector<Node*>{}), "()"},
      {f.make_and({x}), "(unresolved<x>)"},
      {f.make_and({x, y, one}), "(unresolved<x> and unresolved<y> and 1)"},
      {f.make_or(x, y), "(unresolved<x> or unresolved<y>)"},
      {f.make_not(x), "(not unresolved<x>)"},
      {f.make_imply(x, y), "(unresolved<x> implies unresolved<y>)"},
      {f.make_equals(x, one), "(unresolved<x> == 1)"},
      {f.make_iff(x, one), "(unresolved<x> == 1)"},
      {f.make_lt(x, one), "(unresolved<x> < 1)"},
      {f.make_le(x, one), "(unresolved<x> <= 1)"},
      {f.make_gt(x, one), "(unresolved<x> > 1)"},
      {f.make_ge(x, one), "(unresolved<x> >= 1)"},
      {f.make_plus(x, one), "(unresolved<x> + 1)"},
      {f.make_times({x, one, y}), "(unresolved<x> * 1 * unresolved<y>)"},
      {f.make_div(x, one), "(unresolved<x> / 1)"},
      {f.make_minus(x, one), "(unresolved<x> - 1)"},
      {f.make_sqrt(x, integer_constant(3)), "(sqrt(unresolved<x>, 3))"},
      {f.make_assign(x, one), "(unresolved<x> := 1)"},
      {f.make_increase(x, one), "(unresolved<x> :+= 1)"},
      {f.make_decrease(x, one), "(unresolved<x> :-= 1)"},
      {f.make_in_assign(f.make_duration_anchor(), f.make_closed_interval(one, y)),
       "(duration :in [1, unresolved<y>])"},
      {all, "[all]"},
      {f.make_right_open_interval(start, end), "[all)"},
      {f.make_left_open_interval(start, end), "(all]"},
      {f.make_open_interval(start, end), "(all)"},
      {f.make_closed_interval(end, start), "[end, start]"},
      {f.make_point_interval(start), "[start]"},
      {f.make_open_interval(one, f.make_time_anchor()), "(1, #t)"},
      {f.make_temporal_expression(all, f.make_equals(x, one)), "[all] (unresolved<x> == 1)"},
      {f.make_duration_anchor(), "duration"},
      {f.make_scoping(x, y), "unresolved<x>.unresolved<y>"},
      {f.make_label_reference("l"), "start(l)"},
      {f.make_contains(all, y, "l"), "[all] contains [unresolved<y>] l:"},
      {f.make_contains(all, none, ""), "[all] contains"},
      {f.make_contains(all, none, "l"), "[all] contains l:"},
      {f.make_in(x, y), "(unresolved<x> in unresolved<y>)"},
      {f.make_subset(x, y), "(unresolved<x> subset unresolved<y>)"},
      {f.make_union(x, y), "(unresolved<x> union unresolved<y>)"},
      {f.make_intersection(x, y), "(unresolved<x> intersection unresolved<y>)"},
      {f.make_difference(x, y), "(unresolved<x> \\ unresolved<y>)"},
      {f.make_set_constant({one, x}), "{1, unresolved<x>}"},
      {f.make_set_constant({}), "{}"},
      {f.make_forall({}, {x, y}), "forall ( ) {unresolved<x>;unresolved<y>;}"},
  };
  // The string rendering is compared in full, including every parenthesis.
  for (const auto& [expression, text] : cases) EXPECT_EQ(printed(expression), text);
}

// The printer writes a node out again at each place it is used, so a sum used twice appears twice
// in full.
TEST_F(ExpressionTest, SharedSubexpressionsArePrintedAtEachOccurrence) {
  Node* sum = f.make_plus(symbol("x"), integer_constant(1));
  EXPECT_EQ(printed(f.make_times(sum, sum)), "((unresolved<x> + 1) * (unresolved<x> + 1))");
}

TEST_F(ExpressionTest, PrintingAppendsToTheStream) {
  std::ostringstream out;
  out << "a " << print_expression(integer_constant(1)) << " b";
  EXPECT_EQ(out.str(), "a 1 b");
}

TEST_F(ExpressionTest, DeepExpressionsPrintWithoutRecursion) {
  // A sum of 100,000 terms rebuilt into a left-nested chain 100,000 deep.
  const int terms = 100000;
  std::vector<Node*> addends;
  for (int i = 0; i < terms; ++i) addends.push_back(integer_constant(i % 10));
  // The identity walk turns the flat 100,000-operand sum into nested binary plus nodes. A
  // recursive printer would go as deep as the chain.
  Node* chain = model::ExpressionIdentity(env)(f.make_plus(addends));
  ASSERT_TRUE(f.is_plus(chain));
  std::string text = printed(chain);
  // With left nesting, the text opens with a run of parentheses. Terms 99,998 and 99,999 are 8 and
  // 9 modulo 10, so the text ends " + 8) + 9)". The 99,999 plus nodes give 99,999 opening
  // parentheses.
  EXPECT_EQ(text.substr(0, 4), "((((");
  EXPECT_EQ(text.substr(text.size() - 10), " + 8) + 9)");
  EXPECT_EQ(std::count(text.begin(), text.end(), '('), terms - 1);
}

TEST_F(ExpressionTest, UnknownKindsAndNullOperandsAreInternalErrors) {
  NodeManager foreign;
  // A node manager separate from the environment wraps payloads whose kinds the printer does not
  // handle. Printing them throws InternalError.
  Payload bogus(45);
  EXPECT_EQ(error_text([&] { printed(foreign.make_node(&bogus)); }),
            "InternalError: Unknown Node type Encountered in Expression Printing");
  Payload negative(-1);
  EXPECT_EQ(error_text([&] { printed(foreign.make_node(&negative)); }),
            "InternalError: Unknown Node type Encountered in Expression Printing");

  std::ostringstream out;
  // With a null second operand, the printer writes the text before it and then throws. That
  // partial text stays in the stream.
  Node* with_null = f.make_and(symbol("x"), nullptr);
  EXPECT_THROW(out << print_expression(with_null), InternalError);
  EXPECT_EQ(out.str(), "(unresolved<x> and ") << "text written before the failure stays";
}

}  // namespace
}  // namespace dravo::testing
