// The ANML grammar: what it builds before names are resolved.

#include <gtest/gtest.h>

#include "anml_test_support.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/metrics.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

// Helpers for tests that stop before names are resolved, so every name stays an unresolved symbol.
class AnmlGrammar : public AnmlTest {
 protected:
  // The only statement of a one-statement text, printed.
  std::string statement(const std::string& text) {
    // Printing lets two texts be compared by their single statement when building the expected
    // node by hand would be long.
    return printed(single_statement(parse_unresolved(text)));
  }
  // Builds a name with no arguments, as the grammar does for a bare identifier. The tests compare
  // these Node pointers with EXPECT_EQ, which passes only because building the same expression
  // again yields the same node.
  Node* symbol(const std::string& name) { return ef.make_unresolved_symbol(name, {}); }
  Node* number(long value) { return ef.make_integer_constant(integer(value)); }
};

TEST_F(AnmlGrammar, ArithmeticGroupsToTheLeft) {
  auto a = symbol("a"), b = symbol("b"), c = symbol("c");
  auto problem = parse_unresolved("a - b - c > 0; 8 / 4 / 2 > a; a - b + c > 1; a / b * c > 2;");
  // expressions is a set of statements, so count tests membership. a - b - c must come out as (a -
  // b) - c, and 8 / 4 / 2 as (8 / 4) / 2, which is 1 rather than 4.
  EXPECT_TRUE(
      problem->expressions.count(ef.make_gt(ef.make_minus(ef.make_minus(a, b), c), number(0))));
  EXPECT_TRUE(problem->expressions.count(
      ef.make_gt(ef.make_div(ef.make_div(number(8), number(4)), number(2)), a)));
  EXPECT_TRUE(
      problem->expressions.count(ef.make_gt(ef.make_plus(ef.make_minus(a, b), c), number(1))));
  // Mixed operators of one level also group to the left: a / b * c is (a / b) * c.
  EXPECT_TRUE(
      problem->expressions.count(ef.make_gt(ef.make_times(ef.make_div(a, b), c), number(2))));
  // Products bind tighter than sums, as the parenthesised text shows.
  EXPECT_EQ(statement("2 * 3 + 4 == x;"), statement("((2 * 3) + 4) == x;"));
}

TEST_F(AnmlGrammar, ConnectivesGroupToTheRightAndBindAsLayered) {
  auto p = symbol("p"), q = symbol("q"), r = symbol("r");
  // xor and != have no node of their own: p xor q becomes (p or q) and not (p and q), and x != y
  // becomes not (x == y).
  EXPECT_EQ(single_statement(parse_unresolved("p xor q;")),
            ef.make_and(ef.make_or(p, q), ef.make_not(ef.make_and(p, q))));
  EXPECT_EQ(single_statement(parse_unresolved("x != y;")),
            ef.make_not(ef.make_equals(symbol("x"), symbol("y"))));
  // and binds tighter than or, implies groups to the right, and not covers a whole comparison, so
  // not a == b negates the equality.
  EXPECT_EQ(single_statement(parse_unresolved("p and q or r;")), ef.make_or(ef.make_and(p, q), r));
  EXPECT_EQ(single_statement(parse_unresolved("p implies q implies r;")),
            ef.make_imply(p, ef.make_imply(q, r)));
  EXPECT_EQ(single_statement(parse_unresolved("not a == b;")),
            ef.make_not(ef.make_equals(symbol("a"), symbol("b"))));
}

TEST_F(AnmlGrammar, BuildsReferencesSetsAndLiterals) {
  // Set literals keep their written order, c then b then a.
  EXPECT_EQ(
      single_statement(parse_unresolved("{c, b, a} == s;")),
      ef.make_equals(ef.make_set_constant({symbol("c"), symbol("b"), symbol("a")}), symbol("s")));
  EXPECT_EQ(single_statement(parse_unresolved("{} == s;")),
            ef.make_equals(ef.make_set_constant({}), symbol("s")));
  // A dot joins two calls into a scoping node, and a * argument is kept as a symbol named *.
  EXPECT_EQ(single_statement(parse_unresolved("f(x, y).g(z);")),
            ef.make_scoping(ef.make_unresolved_symbol("f", {symbol("x"), symbol("y")}),
                            ef.make_unresolved_symbol("g", {symbol("z")})));
  EXPECT_EQ(single_statement(parse_unresolved("f(x, *);")),
            ef.make_unresolved_symbol("f", {symbol("x"), symbol("*")}));
  // A minus before a name makes a unary node, but before a number it folds into the literal, so -5
  // is the constant -5.
  EXPECT_EQ(single_statement(parse_unresolved("-x < -5;")),
            ef.make_lt(ef.make_unary_minus(symbol("x")), number(-5)));
  // Decimals become exact rationals: 0.25 is 1/4, 3.50 is 7/2 and -1.5 is -3/2.
  EXPECT_EQ(single_statement(parse_unresolved("x == 0.25 + 3.50 + -1.5;")),
            ef.make_equals(symbol("x"),
                           ef.make_plus(ef.make_plus(ef.make_rational_constant(rational(1, 4)),
                                                     ef.make_rational_constant(rational(7, 2))),
                                        ef.make_rational_constant(rational(-3, 2)))));
  // sqrt is built from both written arguments, keeping their order.
  EXPECT_EQ(single_statement(parse_unresolved("x == sqrt(2, 3);")),
            ef.make_equals(symbol("x"), ef.make_sqrt(number(2), number(3))));
  EXPECT_EQ(single_statement(parse_unresolved("x == true;")),
            ef.make_equals(symbol("x"), ef.make_boolean_constant(true)));
  // #t, start, duration and end each map to their own anchor node.
  EXPECT_EQ(single_statement(parse_unresolved("#t > start + duration - end;")),
            ef.make_gt(ef.make_time_anchor(), ef.make_minus(ef.make_plus(ef.make_start_anchor(),
                                                                         ef.make_duration_anchor()),
                                                            ef.make_end_anchor())));
  // Parentheses leave no node behind.
  EXPECT_EQ(single_statement(parse_unresolved("(x + 1) > 2;")),
            ef.make_gt(ef.make_plus(symbol("x"), number(1)), number(2)));
}

TEST_F(AnmlGrammar, BuildsIntervalsAndQualifiers) {
  auto start = ef.make_start_anchor(), end = ef.make_end_anchor();
  auto p = symbol("p");
  struct Case {
    std::string text;
    Node* expected;
  };
  // The bracket shapes pick the interval kind: [ ) is right open and ( ] is left open. all stands
  // for start to end inside whichever brackets enclose it, and a single value in brackets is a
  // point. contains takes an optional point and an optional label, given as nullptr and the empty
  // string when absent.
  const std::vector<Case> cases = {
      {"[start + 1, end) p;",
       ef.make_temporal_expression(ef.make_right_open_interval(ef.make_plus(start, number(1)), end),
                                   p)},
      {"(start, end] p;", ef.make_temporal_expression(ef.make_left_open_interval(start, end), p)},
      {"(start, end) p;", ef.make_temporal_expression(ef.make_open_interval(start, end), p)},
      {"[start, end] p;", ef.make_temporal_expression(ef.make_closed_interval(start, end), p)},
      {"[all] p;", ef.make_temporal_expression(ef.make_closed_interval(start, end), p)},
      {"(all) p;", ef.make_temporal_expression(ef.make_open_interval(start, end), p)},
      {"[10] p;", ef.make_temporal_expression(ef.make_point_interval(number(10)), p)},
      {"[all] contains p;",
       ef.make_temporal_expression(
           ef.make_contains(ef.make_closed_interval(start, end), nullptr, ""), p)},
      {"[all] contains [5] p;",
       ef.make_temporal_expression(
           ef.make_contains(ef.make_closed_interval(start, end), number(5), ""), p)},
      {"[all] contains c1: p;",
       ef.make_temporal_expression(
           ef.make_contains(ef.make_closed_interval(start, end), nullptr, "c1"), p)},
      {"[all] contains [5] c2: p;",
       ef.make_temporal_expression(
           ef.make_contains(ef.make_closed_interval(start, end), number(5), "c2"), p)},
      {"start(c1) < start(c2);",
       ef.make_lt(ef.make_label_reference("c1"), ef.make_label_reference("c2"))},
  };
  // The last row shows that start with a label argument becomes a label reference, not the start
  // anchor.
  for (const auto& c : cases) {
    EXPECT_EQ(single_statement(parse_unresolved(c.text)), c.expected) << c.text;
  }
}

// A timed block gives its interval to each statement and lists them last first, so a then b prints
// b first. A goal block whose statements carry their own intervals keeps the written order, while
// goal [end] with a shared interval reverses it.
TEST_F(AnmlGrammar, BlockStatementsAreMadeFromLastToFirst) {
  auto problem = parse_unresolved("[start] { a := true; b := false; };");
  EXPECT_EQ(statements(problem),
            "[start] (unresolved<b> := false)\n[start] (unresolved<a> := true)\n");
  EXPECT_EQ(statements(parse_unresolved("goal { [end] c; [end] d; };")),
            "[end] unresolved<c>\n[end] unresolved<d>\n");
  EXPECT_EQ(statements(parse_unresolved("goal [end] { e; f; };")),
            "[end] unresolved<f>\n[end] unresolved<e>\n");
  // Empty blocks survive as an empty set statement, with the interval when one was given.
  EXPECT_EQ(statements(parse_unresolved("goal { };")), "{}\n");
  EXPECT_EQ(statements(parse_unresolved("[all] { };")), "[all] {}\n");
  // Braces followed by == read as a set literal, not as a block.
  EXPECT_EQ(single_statement(parse_unresolved("goal { a, b } == s;")),
            ef.make_equals(ef.make_set_constant({symbol("a"), symbol("b")}), symbol("s")));
}

TEST_F(AnmlGrammar, DeclaresTypesObjectsAndFluentsWithPlaceholders) {
  // Names used as types before resolution become unresolved placeholders: vehicle as a base,
  // location for the objects and the fluent, and truck for the parameter. Only declared types are
  // listed, so vehicle adds no entry.
  auto problem = parse_unresolved(
      "type location; type truck < vehicle; instance location l1, l2; "
      "fluent location at(truck t);");
  ASSERT_EQ(problem->user_types.size(), 2u);
  const auto& truck = problem->user_types.at("truck");
  ASSERT_EQ(truck->base_types().size(), 1u);
  EXPECT_EQ((*truck->base_types().begin())->reference_name(), "unresolved<vehicle>");
  ASSERT_EQ(problem->instances_by_name.size(), 2u);
  // Placeholders are shared by name, so the one built here is the one the parser stored.
  EXPECT_EQ(problem->instances_by_name.at("l1")->type(), mf.make_unresolved_type("location"));
  const auto& at = problem->fluents.at("at");
  EXPECT_EQ(at->type(), mf.make_unresolved_type("location"));
  ASSERT_EQ(at->parameters().size(), 1u);
  EXPECT_EQ(at->parameters()[0]->name(), "t");
  EXPECT_EQ(at->parameters()[0]->type(), mf.make_unresolved_type("truck"));
}

TEST_F(AnmlGrammar, InitialisedDeclarationsAddStatements) {
  // An initialiser adds an assignment statement, timed at start for a fluent and untimed for a
  // constant.
  auto problem = parse_unresolved("fluent integer[0, 10] fuel := 5; constant integer k := 3;");
  EXPECT_EQ(problem->fluents.at("fuel")->type(), mf.make_integer_type(integer(0), integer(10)));
  EXPECT_EQ(problem->constants.at("k")->type(), mf.make_integer_type());
  EXPECT_EQ(statements(problem), "[start] (unresolved<fuel> := 5)\n(unresolved<k> := 3)\n");
  // Float bounds are kept as written even with the lower one above the upper, 0.5 over -1.
  auto floats = parse_unresolved("fluent float[0.5, -1.0] f; fluent set(float) s;");
  EXPECT_EQ(floats->fluents.at("f")->type(), mf.make_rational_type(rational(1, 2), rational(-1)));
  EXPECT_EQ(floats->fluents.at("s")->type(), mf.make_set_type(mf.make_rational_type()));
  // Float bounds must be decimal literals, so an integer 0 is refused.
  EXPECT_EQ(parse_error("fluent float[0, 1] f;"),
            "InvalidParameterError: A rational constant was expected, got 0");
}

TEST_F(AnmlGrammar, ClassBodyMembersBelongToTheType) {
  // Members inside with { } belong to the type and leave the problem's own tables empty.
  auto problem = parse_unresolved(
      "type robot with { fluent boolean busy; constant integer size; "
      "action go() { [all] busy; }; type arm; };");
  EXPECT_TRUE(problem->fluents.empty());
  EXPECT_TRUE(problem->constants.empty());
  EXPECT_TRUE(problem->actions.empty());
  ASSERT_EQ(problem->user_types.size(), 1u);
  const auto& robot = problem->user_types.at("robot");
  EXPECT_EQ(robot->fluents.count("busy"), 1u);
  EXPECT_EQ(robot->constants.count("size"), 1u);
  EXPECT_EQ(robot->actions.count("go"), 1u);
  EXPECT_EQ(robot->user_types.count("arm"), 1u);
}

TEST_F(AnmlGrammar, ActionsCarryParametersAndBodies) {
  // Action a has no body statements, and process builds the same kind of object flagged as a
  // process.
  auto problem = parse_unresolved(
      "action a() { }; process p(integer n) { [all] x :+= n; }; "
      "action move(location from, location to) { duration := 10; [start] at(from); "
      "[end] at(to) := true; }; "
      "action wait() { duration :in [5.0, 10.0]; forall(truck t) { [end] ready(t); }; };");
  EXPECT_TRUE(problem->actions.at("a")->expressions.empty());
  EXPECT_TRUE(problem->actions.at("p")->is_process());
  const auto& move = problem->actions.at("move");
  EXPECT_FALSE(move->is_process());
  ASSERT_EQ(move->parameters().size(), 2u);
  EXPECT_EQ(move->parameters()[1]->name(), "to");
  // move holds three statements, and duration := 10 is stored as an assignment to the duration
  // anchor.
  EXPECT_EQ(move->expressions.size(), 3u);
  EXPECT_TRUE(move->expressions.count(ef.make_assign(ef.make_duration_anchor(), number(10))));
  const auto& wait = problem->actions.at("wait");
  // duration :in sets the duration to a closed interval of rationals, here 5 to 10.
  EXPECT_TRUE(wait->expressions.count(
      ef.make_in_assign(ef.make_duration_anchor(),
                        ef.make_closed_interval(ef.make_rational_constant(rational(5)),
                                                ef.make_rational_constant(rational(10))))));
}

TEST_F(AnmlGrammar, MetricAnnotations) {
  // A metric annotation adds one metric, while minimize-makespan with an extra value adds none and
  // raises no warning.
  auto makespan = parse_unresolved(":: (\"metric\", \"minimize-makespan\");");
  ASSERT_EQ(makespan->metrics.size(), 1u);
  EXPECT_EQ(makespan->metrics[0]->kind, model::MINIMIZE_MAKESPAN);
  EXPECT_TRUE(parse_unresolved(":: (\"metric\", \"minimize-makespan\", 1);")->metrics.empty());
  EXPECT_TRUE(env.warning_manager.warnings_.empty());

  // minimize and maximize keep the expression given in the annotation.
  auto minimize = parse_unresolved(":: (\"metric\", \"minimize\", x + 1);");
  ASSERT_EQ(minimize->metrics.size(), 1u);
  // ASSERT rather than EXPECT, because the static_cast below is valid only when the kind matches.
  ASSERT_EQ(minimize->metrics[0]->kind, model::MINIMIZE_EXPRESSION_ON_FINAL_VALUE);
  EXPECT_EQ(static_cast<model::MinimizeExpressionOnFinalValue&>(*minimize->metrics[0]).expression,
            ef.make_plus(symbol("x"), number(1)));
  auto maximize = parse_unresolved(":: (\"metric\", \"maximize\", x);");
  ASSERT_EQ(maximize->metrics.size(), 1u);
  EXPECT_EQ(maximize->metrics[0]->kind, model::MAXIMIZE_EXPRESSION_ON_FINAL_VALUE);

  // An unknown annotation key adds only a warning, and the list holds exactly one, so none of the
  // annotations above warned.
  parse_unresolved(":: (\"planner\", \"fast\");");
  EXPECT_EQ(env.warning_manager.warnings_,
            std::vector<std::string>{"Unsupported annotation found."});
}

TEST_F(AnmlGrammar, ActionCostsWithDefault) {
  // minimize-action-cost takes a default, here 1, and gives every action an entry: a and c get the
  // default and b its own cost of 5.
  auto problem = parse_unresolved(
      ":: (\"metric\", \"minimize-makespan\");\n"
      ":: (\"metric\", \"minimize-action-cost\", 1);\n"
      "action a() { }; action b() :: (\"cost\", 5) { }; action c() { };");
  ASSERT_EQ(problem->metrics.size(), 2u);
  EXPECT_EQ(problem->metrics[0]->kind, model::MINIMIZE_MAKESPAN);
  ASSERT_EQ(problem->metrics[1]->kind, model::MINIMIZE_ACTION_COST);
  // The kind was asserted first, so this static_cast is valid.
  const auto& costs = static_cast<model::MinimizeActionCost&>(*problem->metrics[1]).costs;
  ASSERT_EQ(costs.size(), 3u);
  EXPECT_EQ(costs.at(problem->actions.at("a")), number(1));
  EXPECT_EQ(costs.at(problem->actions.at("b")), number(5));
  EXPECT_EQ(costs.at(problem->actions.at("c")), number(1));

  // Without a minimize-action-cost metric a cost annotation creates no metric, and a cost with two
  // values adds none either.
  EXPECT_TRUE(parse_unresolved("action b() :: (\"cost\", 5) { };")->metrics.empty());
  // Other action annotations are ignored.
  EXPECT_TRUE(parse_unresolved("action b() :: (\"time\", 5) { };")->metrics.empty());
  EXPECT_TRUE(parse_unresolved("action b() :: (\"cost\", 5, 6) { };")->metrics.empty());
}

// Digits are decimal wherever a literal stands: a leading zero neither makes
// the number octal nor turns 08 and 09 into errors.
TEST_F(AnmlGrammar, LeadingZerosAreDecimal) {
  struct Case {
    std::string zeros;
    std::string plain;
  };
  const std::vector<Case> cases = {
      {"fluent integer x; [start] x := 010;", "fluent integer x; [start] x := 10;"},
      {"fluent integer x; [start] x := 08 + 09;", "fluent integer x; [start] x := 8 + 9;"},
      {"fluent integer x; [start] x := -010;", "fluent integer x; [start] x := -10;"},
      {"fluent integer x; [all] x > 0 - 007;", "fluent integer x; [all] x > 0 - 7;"},
      {"fluent integer[-010, 0019] x;", "fluent integer[-10, 19] x;"},
      {"fluent float[08.5, 010.50] x;", "fluent float[8.5, 10.5] x;"},
      {"fluent boolean p; [010] p := true;", "fluent boolean p; [10] p := true;"},
      {"fluent boolean p; [start + 09, end - 010] p;",
       "fluent boolean p; [start + 9, end - 10] p;"},
      {"constant integer c := 010;", "constant integer c := 10;"},
      {"constant integer c := -09;", "constant integer c := -9;"},
      {"action a() { duration := 010; };", "action a() { duration := 10; };"},
      {"fluent integer x; [start] x := 00;", "fluent integer x; [start] x := 0;"},
  };
  // Each pair is parsed in full with names resolved, and the two printed problems must agree.
  for (const auto& c : cases) {
    std::string zeros, plain;
    // Assigning inside EXPECT_NO_THROW leaves the string empty on a throw, so the comparison below
    // still runs and reports.
    EXPECT_NO_THROW(zeros = text_of(parse(c.zeros))) << c.zeros;
    EXPECT_NO_THROW(plain = text_of(parse(c.plain))) << c.plain;
    EXPECT_EQ(zeros, plain) << c.zeros;
  }
}

TEST_F(AnmlGrammar, ErrorsNameTheLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"fluent boolean a;\nfluent boolean b;\nfluent boolean c\nfluent boolean d;\n",
       "ParserError: syntax error at line 4"},
      {"x = 1", "ParserError: Unknown character '=' at line1"},
      {"a < b < c;", "ParserError: syntax error at line 1"},
      {"f(x := 1);", "ParserError: syntax error at line 1"},
      {"-(x) > 1;", "ParserError: syntax error at line 1"},
      {"f(*, x);", "ParserError: syntax error at line 1"},
      {"\n:: (\"metric\", \"minimize\", \"s\");",
       "ParserError: Expected expression as minimization objective at line 2"},
      {":: (\"metric\", \"maximize\",\n \"s\"\n);",
       "ParserError: Expected expression as maximization objective at line 3"},
      {":: (\"metric\", \"minimize-action-cost\", \"s\");",
       "ParserError: Expected expression as default value for 'minimize-action-cost' metric at "
       "line 1"},
      {"action a() :: (\"cost\", \"high\") {\n[all] p;\n};",
       "ParserError: Expected expression as const of an action in annotation! at line 3"},
      {"instance integer i;",
       "ParserError: Expected a user type for the objects, got 'integer' at line 1"},
      {"instance set(location) i;",
       "ParserError: Expected a user type for the objects, got 'set(unresolved<location>)' at "
       "line 1"},
      {"\n[all] c1: p;",
       "ParserError: The label 'c1' must follow a 'contains' qualifier at line 2"},
      {"type A; type A;", "RedefinitionError: Name 'A' already defined in this scope"},
  };
  for (const auto& c : cases) {
    // Messages are compared whole, spacing included.
    EXPECT_EQ(error_text([&] { parse_unresolved(c.text); }), c.message) << c.text;
  }
}

}  // namespace
}  // namespace dravo::testing
