// The PDDL grammar: what it builds before names are resolved (placeholder
// types, unresolved symbols, list orders) and the syntax it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"
#include "pddl_test_support.hpp"

namespace dravo::testing {
namespace {

using Texts = std::vector<std::string>;

// The helpers parse without resolving names, so types and symbols stay as the grammar built them.
class PddlGrammarTest : public PddlTest {
 protected:
  // The body of the single goal statement, before resolution.
  Node* goal(const std::string& expression) {
    // The result is children[1] of the single statement; children[0] holds its timing, which
    // prints as [end]. A top-level `and` of several conjuncts would give several statements and
    // fail the size check.
    auto problem = parse_unresolved("(define (problem p) (:goal " + expression + "))");
    EXPECT_EQ(problem->expressions.size(), 1u);
    return (*problem->expressions.begin())->children[1];
  }
  // The timed condition of a durative action, before resolution (a goal
  // takes no time qualifier).
  Node* timed_condition(const std::string& expression) {
    // The action is declared with duration 1 and an empty effect, so its only temporal statement
    // is the wrapped condition.
    auto problem = parse_unresolved(
        "(define (domain d) (:durative-action a :parameters () :duration (= ?duration 1) "
        ":condition " +
        expression + " :effect (and)))");
    // Actions are stored with an "action_" prefix (a → action_a). The duration constraint is not
    // temporal, so the loop skips it and returns the condition.
    for (Node* statement : problem->actions.at("action_a")->expressions) {
      if (ef.is_temporal_expression(statement)) return statement;
    }
    ADD_FAILURE() << "no timed condition in " << expression;
    return nullptr;
  }
  Problem with_types(const std::string& types) {
    return parse_unresolved("(define (domain d) (:types " + types + "))");
  }
  // Names of the direct bases of a declared type.
  Texts bases(const Problem& problem, const std::string& type) {
    // Sorted, so the order in which the bases are stored does not matter.
    Texts names;
    for (const auto& base : problem->user_types.at(type)->base_types()) {
      names.push_back(base->reference_name());
    }
    return sorted(names);
  }
  // The kind is ":durative-action" or ":uncontrollable-durative-action"; by default the effect
  // sets p, which reads back as "(p := true)".
  Problem with_action(const std::string& kind, const std::string& duration,
                      const std::string& effect = "(p)") {
    return parse_unresolved("(define (domain d) (" + kind + " a :parameters () :duration " +
                            duration + " :condition (and) :effect " + effect + "))");
  }
};

TEST_F(PddlGrammarTest, ListsKeepTheirBuildingOrder) {
  // `and`, `or`, `+` and `*` hold their operands reversed (and a b c → c, b, a), while a function
  // application keeps its arguments in text order. The `not` keeps the `and` inside it from being
  // split into separate goal statements.
  EXPECT_EQ(printed_children(goal("(not (and a b c))")->children[0]), Texts({"c", "b", "a"}));
  EXPECT_EQ(printed_children(goal("(or a b)")), Texts({"b", "a"}));
  EXPECT_EQ(printed_children(goal("(= 0 (+ 1 2 3))")->children[1]), Texts({"3.0", "2.0", "1.0"}));
  EXPECT_EQ(printed_children(goal("(= 0 (* 1 2))")->children[1]), Texts({"2.0", "1.0"}));
  EXPECT_EQ(printed_children(goal("(f a b c)")), Texts({"a", "b", "c"}));
}

TEST_F(PddlGrammarTest, ExpressionsAreUnresolvedSymbolsOverFactoryNodes) {
  // "?x-y" becomes "_param_x_y": the '?' turns into a "_param_" prefix and the '-' into '_'.
  Node* application = goal("(f ?x-y a)");
  EXPECT_TRUE(ef.is_unresolved_symbol(application));
  EXPECT_EQ(printed_children(application), Texts({"_param_x_y", "a"}));
  // A bare name and its application to nothing are one node.
  EXPECT_EQ(goal("(not p)")->children[0], goal("(not (p))")->children[0]);
  // Every number is a rational constant; 5 and 5.0 are one node.
  Node* five = goal("(= 5 5.0)");
  // These are pointer comparisons, so the factory hands back one node for equal constants; the
  // parser relies on this.
  EXPECT_EQ(five->children[0], five->children[1]);
  EXPECT_EQ(five->children[0], ef.make_rational_constant(rational(5)));
  // 2.50 is read exactly, as the rational 5/2.
  EXPECT_EQ(goal("(= x 2.50)")->children[1], ef.make_rational_constant(rational(5, 2)));
  // Digit strings are decimal, leading zeros included.
  EXPECT_EQ(goal("(= x 010)")->children[1], ef.make_rational_constant(rational(10)));
  // "09" would be refused if read as octal; it is read as 9.
  EXPECT_EQ(goal("(= x 09)")->children[1], ef.make_rational_constant(rational(9)));

  // Each arithmetic and comparison operator maps to its own node kind.
  EXPECT_TRUE(ef.is_minus(goal("(= 0 (- a b))")->children[1]));
  EXPECT_TRUE(ef.is_div(goal("(= 0 (/ a b))")->children[1]));
  EXPECT_TRUE(ef.is_le(goal("(<= a b)")));
  EXPECT_TRUE(ef.is_ge(goal("(>= a b)")));
  EXPECT_TRUE(ef.is_lt(goal("(< a b)")));
  EXPECT_TRUE(ef.is_gt(goal("(> a b)")));
  EXPECT_EQ(goal("(= true false)")->children[0], ef.make_boolean_constant(true));
  // ?duration becomes the duration anchor, not a parameter.
  EXPECT_TRUE(ef.is_duration_anchor(goal("(= ?duration 1)")->children[0]));

  // "over all" becomes an open interval from the start anchor to the end anchor, while "at start"
  // and "at end" become point intervals.
  Node* over_all = timed_condition("(over all p)")->children[0];
  EXPECT_EQ(over_all, ef.make_open_interval(ef.make_start_anchor(), ef.make_end_anchor()));
  EXPECT_EQ(timed_condition("(at start p)")->children[0],
            ef.make_point_interval(ef.make_start_anchor()));
  EXPECT_EQ(timed_condition("(at end p)")->children[0],
            ef.make_point_interval(ef.make_end_anchor()));
}

TEST_F(PddlGrammarTest, TypesBelowTheTypeThatFollowsThem) {
  // a and b take T as their base. T is declared as a type with no bases, and c, which has no "-",
  // gets none either: 4 types in all.
  auto problem = with_types("a b - T c");
  EXPECT_EQ(problem->user_types.size(), 4u);
  EXPECT_EQ(bases(problem, "a"), Texts({"unresolved<T>"}));
  EXPECT_EQ(bases(problem, "b"), Texts({"unresolved<T>"}));
  EXPECT_EQ(bases(problem, "T"), Texts());
  EXPECT_EQ(bases(problem, "c"), Texts());

  // A type that is already declared keeps its bases.
  problem = parse_unresolved("(define (domain d) (:types a - T) (:types a - U))");
  // The second declaration of a does not replace the first, so the base stays T and U is not
  // added.
  EXPECT_EQ(bases(problem, "a"), Texts({"unresolved<T>"}));

  // object is kept as a base unresolved<object>, and it is also declared as a user type.
  problem = with_types("truck - object");
  EXPECT_EQ(bases(problem, "truck"), Texts({"unresolved<object>"}));
  EXPECT_TRUE(problem->has_user_type("object"));
}

TEST_F(PddlGrammarTest, PredicatesAndFunctionsTakeTypedParametersInOrder) {
  // ?x and ?y share the type loc, which follows both of them.
  auto problem = parse_unresolved(
      "(define (domain d) (:predicates (p ?x ?y - loc ?z - obj) (q)) (:functions (f ?a - loc)))");
  const auto& p = problem->fluents.at("p");
  EXPECT_TRUE(p->type()->is_boolean());
  Texts parameters;
  for (const auto& parameter : p->parameters()) {
    parameters.push_back(parameter->name() + " " + parameter->type()->reference_name());
  }
  EXPECT_EQ(parameters, Texts({"_param_x unresolved<loc>", "_param_y unresolved<loc>",
                               "_param_z unresolved<obj>"}));
  EXPECT_EQ(problem->fluents.at("q")->parameters().size(), 0u);
  // Functions are rational fluents, while predicates are Boolean.
  EXPECT_TRUE(problem->fluents.at("f")->type()->is_rational());
}

TEST_F(PddlGrammarTest, AnEitherTypeIsDeclaredOnce) {
  auto problem = parse_unresolved(
      "(define (domain d) (:types a b) "
      "(:predicates (p ?x - (either a b)) (q ?y - loc ?z - (either a b))))");
  // The name lists the alternatives reversed, just as other lists are built, and both parameters
  // point to the same type node.
  EXPECT_TRUE(problem->has_user_type("either_b_a"));
  auto either = problem->user_types.at("either_b_a");
  EXPECT_EQ(problem->fluents.at("p")->parameters()[0]->type(), either);
  EXPECT_EQ(problem->fluents.at("q")->parameters()[1]->type(), either);
  // The declared alternatives have it as a base, so their objects belong to it.
  EXPECT_EQ(bases(problem, "a"), Texts({"either_b_a"}));
  EXPECT_EQ(bases(problem, "b"), Texts({"either_b_a"}));
}

TEST_F(PddlGrammarTest, DurationsOfControllableActions) {
  EXPECT_EQ(body(with_action(":durative-action", "(= ?duration 5)"), "action_a"),
            Texts({"(duration == 5.0)", "(p := true)"}));
  EXPECT_EQ(sorted(body(with_action(":durative-action", "(and (>= ?duration 2) (<= ?duration 7))"),
                        "action_a")),
            Texts({"(duration <= 7.0)", "(duration >= 2.0)", "(p := true)"}));
}

TEST_F(PddlGrammarTest, DurationsOfUncontrollableActions) {
  const std::string kind = ":uncontrollable-durative-action";
  // Whichever order or side the bounds are written in, an uncontrollable duration becomes a single
  // in-assignment of duration to the closed interval [2, 7].
  Texts in_range = {"(duration := [2.0, 7.0])"};
  for (const auto* duration :
       {"(and (>= ?duration 2) (<= ?duration 7))", "(and (<= ?duration 7) (>= ?duration 2))",
        "(and (<= 2 ?duration) (>= 7 ?duration))"}) {
    SCOPED_TRACE(duration);
    // `body` gives the printed statements; the action is then parsed again so its node can be
    // checked.
    auto statements = body(with_action(kind, duration, "(and)"), "action_a");
    ASSERT_EQ(statements.size(), 1u);
    auto problem = with_action(kind, duration, "(and)");
    Node* statement = *problem->actions.at("action_a")->expressions.begin();
    EXPECT_TRUE(ef.is_in_assign(statement));
    EXPECT_EQ(statement->children[0], ef.make_duration_anchor());
    EXPECT_EQ(statement->children[1],
              ef.make_closed_interval(ef.make_rational_constant(2), ef.make_rational_constant(7)));
  }
  // An exact duration stays a condition even for an uncontrollable action.
  EXPECT_EQ(body(with_action(kind, "(= ?duration 5)", "(and)"), "action_a"),
            Texts({"(duration == 5.0)"}));
}

TEST_F(PddlGrammarTest, AnUncontrollableDurationNeedsBothBounds) {
  auto text = [](const std::string& duration) {
    return "(define (domain d)\n(:uncontrollable-durative-action a :parameters ()\n"
           ":duration " +
           duration + "\n:condition (and) :effect (and)\n)\n)";
  };
  EXPECT_EQ(error_text([&] { parse_unresolved(text("(and (<= ?duration 7))")); }),
            "ParserError: Found an uncontrollable duration without a lower bound at line 5");
  EXPECT_EQ(error_text([&] { parse_unresolved(text("(and (>= ?duration 2))")); }),
            "ParserError: Found an uncontrollable duration without an upper bound at line 5");
  // With both bounds missing, the lower bound is the one reported.
  EXPECT_EQ(error_text([&] { parse_unresolved(text("(and)")); }),
            "ParserError: Found an uncontrollable duration without a lower bound at line 5");
}

TEST_F(PddlGrammarTest, ActionBodiesHoldDurationConditionsAndEffects) {
  // move-it becomes action_move_it and ?x becomes _param_x. "over all" prints as (all), and the
  // body holds the duration constraint along with the conditions and effects.
  auto problem = parse_unresolved(
      "(define (domain d) (:durative-action move-it :parameters (?x - t) "
      ":duration (= ?duration 1) "
      ":condition (and (at start (p ?x)) (over all (q))) "
      ":effect (and (at start (not (p ?x))) (at end (= (f) 3)))))");
  const auto& action = problem->actions.at("action_move_it");
  EXPECT_EQ(action->parameters()[0]->name(), "_param_x");
  EXPECT_EQ(sorted(body(problem, "action_move_it")),
            sorted({"(duration == 1.0)", "[start] p(_param_x)", "(all) q",
                    "[start] (p(_param_x) := false)", "[end] (f := 3.0)"}));
}

TEST_F(PddlGrammarTest, ObjectsTakeTheTypeAfterThem) {
  auto problem = parse_unresolved("(define (problem p) (:objects o1 o2 - truck o3))");
  EXPECT_EQ(problem->instances_by_name.at("o1")->type()->reference_name(), "unresolved<truck>");
  EXPECT_EQ(problem->instances_by_name.at("o2")->type()->reference_name(), "unresolved<truck>");
  // An object with no type after it gets the factory's object type, not an unresolved one.
  EXPECT_EQ(problem->instances_by_name.at("o3")->type(), mf.make_object_type());
  // Declaring the same object twice fails even when the two types differ.
  EXPECT_EQ(error_text([&] { parse_unresolved("(define (problem p) (:objects a - t a - u))"); }),
            "RedefinitionError: Instance 'a' already defined");
}

TEST_F(PddlGrammarTest, InitialStateAndGoal) {
  // A positive atom becomes := true, a negated one := false, and "=" sets a value; "at N" times a
  // statement at N, while "at start" is the same as an untimed init. Each goal conjunct becomes
  // its own [end] statement.
  auto problem = parse_unresolved(
      "(define (problem p) (:init (p a) (= (f a) 3) (not (q a)) (at 10 (r a)) "
      "(at start (s a)) (at 5 (not (p b)))) (:goal (and (p a) (q b))))");
  EXPECT_EQ(sorted(statements(problem)),
            sorted({"[start] (p(a) := true)", "[start] (f(a) := 3.0)", "[start] (q(a) := false)",
                    "[10.0] (r(a) := true)", "[start] (s(a) := true)", "[5.0] (p(b) := false)",
                    "[end] p(a)", "[end] q(b)"}));
  EXPECT_EQ(statements(parse_unresolved("(define (problem p) (:goal (p a)))")),
            Texts({"[end] p(a)"}));
  // An empty goal conjunction gives no statement at all.
  EXPECT_EQ(statements(parse_unresolved("(define (problem p) (:goal (and)))")), Texts());
  EXPECT_EQ(statements(parse_unresolved("(define (problem p) (:goal (and (or a b))))")),
            Texts({"[end] (b or a)"}));
}

TEST_F(PddlGrammarTest, DefinitionsComeInAnyOrderAndMerge) {
  // Several define blocks, problem before domain, merge into one problem. The :domain name is not
  // checked against them, and a total-time minimize metric is accepted without adding a metric.
  auto problem = parse_unresolved(
      "(define (problem p) (:domain other) (:objects x - t) (:metric minimize (total-time)))"
      "(define (domain d) (:requirements :strips :typing :fluents :equality "
      ":negative-preconditions :durative-actions :uncontrollable-durative-actions) (:types t))"
      "(define (domain e) (:predicates (q ?a - t)))"
      "(define (problem p2) (:objects y - t))");
  EXPECT_TRUE(problem->has_user_type("t"));
  EXPECT_TRUE(problem->has_fluent("q"));
  EXPECT_TRUE(problem->has_instance("x"));
  EXPECT_TRUE(problem->has_instance("y"));
  EXPECT_TRUE(problem->metrics.empty());
}

TEST_F(PddlGrammarTest, NothingButCommentsIsAnEmptyProblem) {
  // Covers an empty string, a single comment, and whitespace with CRLF line ends around comments;
  // all of them resolve to an empty problem.
  for (const auto* text : {"", "; only a comment", "\n\t \r\n; one\n; two"}) {
    auto problem = parse(text);
    EXPECT_TRUE(problem->user_types.empty());
    EXPECT_TRUE(problem->fluents.empty());
    EXPECT_TRUE(problem->actions.empty());
    EXPECT_TRUE(problem->instances_by_name.empty());
    EXPECT_TRUE(problem->expressions.empty());
  }
}

TEST_F(PddlGrammarTest, SyntaxErrorsCarryTheLineOfTheTokenRefused) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string action_head = "(define (domain d)\n(:durative-action a\n";
  const std::vector<Case> cases = {
      {action_head + ":parameters (?x)\n", "ParserError: syntax error at line 3"},
      {action_head + ":parameters ()\n:condition (and)\n:duration (= ?duration 1)",
       "ParserError: syntax error at line 4"},
      {action_head + ":parameters ()\n:duration (= ?duration 1)\n:effect (and)",
       "ParserError: syntax error at line 5"},
      {"(define (domain d)\n(:predicates (at ?x - t)))", "ParserError: syntax error at line 2"},
      {"(define (domain d)\n(:functions (f) - number))", "ParserError: syntax error at line 2"},
      {"(define (domain d)\n(:types a - (either b c)))", "ParserError: syntax error at line 2"},
      {"(define (problem p)\n(:metric maximize (total-time)))",
       "ParserError: syntax error at line 2"},
      {"(define (problem p)\n(:goal (= 0 (- (f)))))", "ParserError: syntax error at line 2"},
      {"(define (problem p)\n(:goal (imply a b)\n", "ParserError: syntax error at line 3"},
      {"(define (problem p) (:goal (at 5 p)))", "ParserError: syntax error at line 1"},
      {"(define (domain d)\n(:requirements :strips :adl))",
       "ParserError: unknown requirement :adl at line 2"},
      // Past the requirements, a ':' word the grammar does not know is refused at its ':'.
      {"(define (domain d)\n(:requirements :strips)\n(:constants a))",
       "ParserError: Unknown character ':' at line 3"},
  };
  // Each case is parsed on its own, and the error text must match exactly, line number included.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_text([&] { parse_unresolved(c.text); }), c.error);
  }
}

TEST_F(PddlGrammarTest, TheDebugFlagTracesTheParseByRuleNumber) {
  ::testing::internal::CaptureStderr();
  // The flag is global, so it is set back to 0 before anything can fail and leave the trace on for
  // later tests. The rule numbers checked below follow the grammar's rule order.
  dravo_pddl_parser_debug = 1;
  parse_unresolved("(define (domain d) (:types t))");
  dravo_pddl_parser_debug = 0;
  std::string trace = ::testing::internal::GetCapturedStderr();
  for (const auto* line :
       {"Starting parse", "Reducing stack by rule 80", "Reducing stack by rule 78",
        "Reducing stack by rule 22", "Reducing stack by rule 4", "Reducing stack by rule 3",
        "Reducing stack by rule 1", "Now at end of input."}) {
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
  ::testing::internal::CaptureStderr();
  // With the flag at 0, a parse writes nothing to stderr.
  parse_unresolved("(define (domain d))");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace dravo::testing
