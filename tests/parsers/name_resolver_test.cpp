// The name resolver, through the ANML reader: types, declarations, constant
// initialisations, names in expressions, statements, labels and costs.

#include <gtest/gtest.h>

#include "anml_test_support.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/instance.hpp"
#include "model/metrics.hpp"
#include "model/parameter.hpp"
#include "model/set.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

class NameResolution : public AnmlTest {
 protected:
  // Integer constant nodes; the EXPECT_EQ checks in this file compare Node pointers, so equal
  // content has to come back as the same node.
  Node* number(long value) { return ef.make_integer_constant(integer(value)); }
  Node* object(const Problem& problem, const std::string& name) {
    // at() throws std::out_of_range when no instance has that name.
    return ef.make_instance_reference(problem->instances_by_name.at(name));
  }
  // Returns the first metric whose kind is MINIMIZE_ACTION_COST; checking the kind first makes the
  // static_cast sound, and runtime_error is thrown when there is none.
  const model::MinimizeActionCost& cost_metric(const Problem& problem) {
    for (const auto& metric : problem->metrics) {
      if (metric->kind == model::MINIMIZE_ACTION_COST) {
        return static_cast<const model::MinimizeActionCost&>(*metric);
      }
    }
    throw std::runtime_error("no cost metric");
  }
};

TEST_F(NameResolution, BindsDeclaredTypes) {
  // truck inherits from vehicle before vehicle is declared, so types may be used before their
  // declaration; object is accepted as a fluent type.
  auto problem = parse(
      "type location; type truck < vehicle; type vehicle;\n"
      "instance location l1; instance truck t1;\n"
      "fluent location at(truck t); fluent set(location) visited; fluent object thing;\n"
      "fluent integer[0, 10] fuel := 5;");
  const auto& location = problem->user_types.at("location");
  const auto& at = problem->fluents.at("at");
  EXPECT_EQ(at->type(), location);
  EXPECT_EQ(at->parameters()[0]->type(), problem->user_types.at("truck"));
  EXPECT_EQ(problem->fluents.at("visited")->type(), mf.make_set_type(location));
  EXPECT_EQ(problem->fluents.at("thing")->type(), mf.make_object_type());
  EXPECT_EQ(problem->instances_by_name.at("l1")->type(), location);
  const auto& truck = problem->user_types.at("truck");
  ASSERT_EQ(truck->base_types().size(), 1u);
  EXPECT_EQ(*truck->base_types().begin(), problem->user_types.at("vehicle"));
  // The initial value "fuel := 5" does not stay in the declaration; it becomes a statement
  // labelled [start].
  EXPECT_EQ(statements(problem), "[start] (fuel := 5)\n");
}

TEST_F(NameResolution, ReportsUnknownTypes) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The unknown type is reported wherever it is used: fluent type, parameter type inside set(),
  // instance, action parameter, nested constant, or base type; cycles are found whether they are
  // direct, run through two types, or lie inside a type's body.
  const std::vector<Case> cases = {
      {"fluent T f;", "UnresolvedSymbolError: T: type unknown"},
      {"fluent boolean f(set(T) s);", "UnresolvedSymbolError: T: type unknown"},
      {"instance T t;", "UnresolvedSymbolError: T: type unknown"},
      {"action a(T t) { };", "UnresolvedSymbolError: T: type unknown"},
      {"type A with { constant T c; };", "UnresolvedSymbolError: T: type unknown"},
      {"type C < V;", "UnresolvedSymbolError: V: unknown type used in inheritance statement"},
      {"type A < B; type B < A;",
       "InvalidParameterError: Cyclic inheritance: type 'A' derives from itself"},
      {"type A < A;", "InvalidParameterError: Cyclic inheritance: type 'A' derives from itself"},
      {"type R with { type X < Y; type Y < X; };",
       "InvalidParameterError: Cyclic inheritance: type 'X' derives from itself"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.message) << c.text;
}

TEST_F(NameResolution, NestedDeclarationsGetTheirPath) {
  auto problem = parse(
      "type location;\n"
      "type robot with { fluent location at; constant integer size; "
      "action go(location to) { [end] at := to; }; type arm with { fluent boolean free; }; };\n"
      "instance robot r1;\n"
      "r1.size := 2;");
  const auto& robot = problem->user_types.at("robot");
  // A path lists the enclosing type names from the outside in: a member of robot has {"robot"}, a
  // member of arm inside robot has {"robot", "arm"}.
  EXPECT_EQ(robot->fluents.at("at")->path(), model::Path{"robot"});
  EXPECT_EQ(robot->fluents.at("at")->type(), problem->user_types.at("location"));
  EXPECT_EQ(robot->actions.at("go")->path(), model::Path{"robot"});
  const auto& arm = robot->user_types.at("arm");
  EXPECT_EQ(arm->fluents.at("free")->path(), (model::Path{"robot", "arm"}));
  EXPECT_TRUE(robot->has_set_type(arm));
  const auto& size = robot->constants.at("size");
  // "r1.size := 2" stores the value under the instance name "r1".
  ASSERT_EQ(size->all_values().count("r1"), 1u);
  EXPECT_EQ(size->value("r1")->default_value(), number(2));
  // The action's statements refer to the type's fluent and its own parameter.
  const auto& go = robot->actions.at("go");
  // Inside the action, at names the type's fluent and to its own parameter, so both print without
  // a prefix.
  EXPECT_EQ(printed(*go->expressions.begin()), "[end] (at := to)");
}

TEST_F(NameResolution, ConstantInitialisationsBecomeFunctionValues) {
  // "*" fills an argument with any value, and a shorter argument list names only a prefix: "d(a,
  // *) := 1" is then found under (a) and "d(b) := 2" under (b), while "w(*) := 0" becomes w's
  // default value.
  auto problem = parse(
      "type location; instance location a, b;\n"
      "constant integer d(location x, location y);\n"
      "constant integer w(location x);\n"
      "constant float k; constant integer n;\n"
      "d(a, *) := 1; d(b) := 2; d(b, a) := 3;\n"
      "w(*) := 0; w(a) := 7;\n"
      "[start] k := 5; [0] n := 6;");
  const auto& d = problem->constants.at("d")->value();
  EXPECT_EQ(d->assignment({object(problem, "a")}), number(1));
  EXPECT_EQ(d->assignment({object(problem, "b")}), number(2));
  EXPECT_EQ(d->assignment({object(problem, "b"), object(problem, "a")}), number(3));
  const auto& w = problem->constants.at("w")->value();
  EXPECT_EQ(w->default_value(), number(0));
  EXPECT_EQ(w->assignment({object(problem, "a")}), number(7));
  // Assignments labelled [start] or [0] initialise a constant too, so no statement is left over.
  EXPECT_EQ(problem->constants.at("k")->value()->default_value(), number(5));
  EXPECT_EQ(problem->constants.at("n")->value()->default_value(), number(6));
  EXPECT_TRUE(problem->expressions.empty());
}

TEST_F(NameResolution, LaterOrOtherTimedAssignmentsAreStatements) {
  auto problem = parse("constant integer c; fluent integer f; c := 1; [end] f := c; [1] f := 2;");
  // "c := 1" initialises c; the [end] and [1] assignments stay statements, in the order they were
  // written.
  EXPECT_EQ(statements(problem), "[end] (f := c)\n[1] (f := 2)\n");
  // "[end] c := 5" does not initialise c, so c is reported as uninitialised.
  EXPECT_EQ(parse_error("constant integer c; [end] c := 5;"),
            "InternalError: Found an uninitialized constant: c");
}

// The scan rewrites every statement, initialisation or not, before the
// binding pass: the nodes it makes take their ids then, and every later id
// (and so the order of hash containers of nodes) follows from that.
TEST_F(NameResolution, ScanRewritesEveryStatementFirst) {
  auto problem = parse(
      "type place; instance place a, b;\n"
      "fluent boolean open(place p);\n"
      "[start] open(a) := true;\n"
      "[end] open(b) := false;");
  // After the parse, making open(a) and open(b) as unresolved symbols must find nodes already in
  // the store, so the node count does not change.
  const std::uint64_t count = ef.node_count();
  Node* scanned_a = ef.make_unresolved_symbol("open", {object(problem, "a")});
  Node* scanned_b = ef.make_unresolved_symbol("open", {object(problem, "b")});
  EXPECT_EQ(ef.node_count(), count) << "the scan's rewrites are kept in the store";
  ASSERT_EQ(problem->expressions.size(), 2u);
  for (Node* statement : problem->expressions) {
    // The scanned nodes were made before the binding pass built the statements, so their ids are
    // lower than those of both statements.
    EXPECT_LT(scanned_a->id, statement->id);
    EXPECT_LT(scanned_b->id, statement->id);
  }
}

TEST_F(NameResolution, RejectsBadInitialisations) {
  const std::string declarations =
      "type location; type city < location; instance location a; instance city rome;\n"
      "fluent location here;\n"
      "constant integer c; constant integer d(location x); constant float r;\n"
      "constant location home;\n";
  struct Case {
    std::string statements;
    std::string message;
  };
  // "d(a, a)" has one argument too many; "d(here)" passes a fluent and not an instance; an
  // instance of city, which derives from location, is rejected both as d's argument and as home's
  // value; 1.5 prints as 3/2 and is no integer.
  const std::vector<Case> cases = {
      {"c := 1; c := 2;",
       "InternalError: It is forbidden to assign a value to a constant more than one time"},
      {"d(a) := 1; d(a) := 2;",
       "InternalError: It is forbidden to assign a value to a constant more than one time"},
      {"d(a, a) := 1;",
       "TypeCheckingError: Found constant assignment having non-compatible parameters: (d(a, a) := "
       "1)"},
      {"d(here) := 1;",
       "InvalidParameterError: Found an invalid initializationof constant: d(unresolved<here>)"},
      {"d(rome) := 1;",
       "TypeCheckingError: Found constant assignment having non-compatible parameters: (d(rome) := "
       "1)"},
      {"c := 1.5;",
       "TypeCheckingError: Found an constant assign having non-compatible operands: (c := 3/2)"},
      {"home := rome;",
       "TypeCheckingError: Found an constant assign having non-compatible operands: (home := "
       "rome)"},
      {"c := 1; d(*) := 1; r := 1; home := a; k := 1;",
       "InternalError: Not implemented 'unresolved_symbol': unresolved<k>"},
      {"c := 1; d(*) := 1; r := 1; home := a; action go() { c := 3; };",
       "InternalError: It is allowed to assign a value to a constant only in the top level scope"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_error(declarations + c.statements), c.message) << c.statements;
  }
  // A rational constant accepts an integer.
  EXPECT_EQ(parse_error(declarations + "c := 1; d(*) := 1; r := 1; home := a;"), "");
}

TEST_F(NameResolution, InstancesKeepTheirOwnConstantValues) {
  auto problem = parse(
      "type truck with { constant integer capacity; };\n"
      "instance truck t1, t2;\n"
      "capacity := 1; t1.capacity := 2;");
  const auto& capacity = problem->user_types.at("truck")->constants.at("capacity");
  // An assignment without a scope is stored under the empty name and serves as the value of every
  // instance; "t1.capacity" gets its own value under "t1".
  EXPECT_EQ(capacity->value("")->default_value(), number(1));
  EXPECT_EQ(capacity->value("t1")->default_value(), number(2));
  // A constant of a type that nobody assigns stays uninitialised, even with no instances.
  EXPECT_EQ(parse_error("type truck with { constant integer capacity; };"),
            "InternalError: Found an uninitialized constant: capacity");
}

TEST_F(NameResolution, BindsScopedNames) {
  auto problem = parse(
      "type city; instance city rome, paris;\n"
      "type truck with { fluent city position; fluent integer dist(city c); };\n"
      "instance truck t1;\n"
      "[start] t1.position := rome;\n"
      "[end] t1.dist(paris) > 3;");
  Node* truck = object(problem, "t1");
  const auto& type = problem->user_types.at("truck");
  // A scoped name becomes a scoping node: the instance reference on the left and the fluent
  // reference, with its arguments, on the right.
  EXPECT_TRUE(problem->expressions.count(ef.make_temporal_expression(
      ef.make_point_interval(ef.make_start_anchor()),
      ef.make_assign(
          ef.make_scoping(truck, ef.make_fluent_reference(type->fluents.at("position"), {})),
          object(problem, "rome")))));
  EXPECT_TRUE(problem->expressions.count(ef.make_temporal_expression(
      ef.make_point_interval(ef.make_end_anchor()),
      ef.make_gt(ef.make_scoping(truck, ef.make_fluent_reference(type->fluents.at("dist"),
                                                                 {object(problem, "paris")})),
                 number(3)))));
}

TEST_F(NameResolution, RejectsBadScopedNames) {
  const std::string declarations =
      "type vehicle with { fluent boolean moving; };\n"
      "type truck < vehicle with { fluent boolean loaded; };\n"
      "instance truck t1; fluent integer n;\n";
  struct Case {
    std::string statement;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"t1.moving;",
       "UnresolvedSymbolError: moving in expression unresolved<t1>.unresolved<moving>"},
      {"x.loaded;", "UnresolvedSymbolError: x in expression unresolved<x>.unresolved<loaded>"},
      {"n.loaded;",
       "InvalidParameterError: Invalid expression: unresolved<n>.unresolved<loaded>. Invalid type "
       "of "
       "left-hand side"},
      {"5.loaded;", "ParserError: syntax error at line 4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_error(declarations + c.statement), c.message) << c.statement;
  }
  EXPECT_EQ(parse_error(declarations + "t1.loaded;"), "");
  // A scoped name whose left side is a fluent is bound once fluents are known.
  EXPECT_EQ(parse_error(declarations + "fluent truck mine; mine.loaded;"), "");
}

TEST_F(NameResolution, QuantifiersBindTheirVariables) {
  auto problem = parse(
      "type location; instance location home;\n"
      "fluent boolean at(location l); fluent boolean l;\n"
      "goal forall(location x) { [end] at(x); };\n"
      "goal forall(location l) { [end] l; };\n"
      "fluent boolean even(integer i);\n"
      "goal forall(integer[0, 3] i) { [end] even(i); };");
  // The three goals are not held in the order they were written, so the loop tells them apart by
  // the name of the variable.
  ASSERT_EQ(problem->expressions.size(), 3u);
  for (Node* statement : problem->expressions) {
    ASSERT_TRUE(ef.is_forall(statement));
    const auto& parameters = ef.get_parameters_from_forall(statement);
    ASSERT_EQ(parameters.size(), 1u);
    // Two levels down from the forall lies the expression after the label, as the checks below
    // show: at(x), the fluent l, or even(i).
    Node* body = statement->children[0]->children[1];
    if (parameters[0]->name() == "x") {
      EXPECT_EQ(parameters[0]->type(), problem->user_types.at("location"));
      EXPECT_EQ(body->children[0], ef.make_parameter_reference(parameters[0]));
    } else if (parameters[0]->name() == "l") {
      // A variable named like a top-level fluent denotes the fluent.
      EXPECT_EQ(body, ef.make_fluent_reference(problem->fluents.at("l"), {}));
    } else {
      // The integer range variable i is bound as a parameter like x.
      EXPECT_EQ(body->children[0], ef.make_parameter_reference(parameters[0]));
    }
  }
  EXPECT_EQ(parse_error("goal forall(T x) { [end] x; };"),
            "UnresolvedSymbolError: T: type unknown");
  // object is refused as a quantifier's type, although it is accepted as a fluent's type above.
  EXPECT_EQ(parse_error("goal forall(object x) { [end] x; };"),
            "UnresolvedSymbolError: object: type unknown");
}

TEST_F(NameResolution, ActionParametersHideOuterNames) {
  auto problem = parse(
      "fluent boolean p; fluent integer cost;\n"
      ":: (\"metric\", \"minimize-action-cost\", 1);\n"
      "action a(integer p) :: (\"cost\", p) { [start] p > 0; };\n"
      "[start] p := true;");
  const auto& a = problem->actions.at("a");
  // Inside the action and in its cost annotation, p is the integer parameter; outside them it is
  // still the boolean fluent, as the last statement shows.
  Node* parameter = ef.make_parameter_reference(a->parameters()[0]);
  EXPECT_TRUE(a->expressions.count(ef.make_temporal_expression(
      ef.make_point_interval(ef.make_start_anchor()), ef.make_gt(parameter, number(0)))));
  EXPECT_EQ(cost_metric(problem).costs.at(a), parameter);
  EXPECT_EQ(statements(problem), "[start] (p := true)\n");
}

TEST_F(NameResolution, StatementsMustBeBooleanOrVoid) {
  // x * 2 with x in [0, 5] is typed as integer [0, 10]; any statement whose type is not boolean or
  // void is rejected, with or without a time label.
  EXPECT_EQ(parse_error("fluent integer x; x;"),
            "TypeCheckingError: The expression 'x' should be boolean or void, but it is integer");
  EXPECT_EQ(parse_error("fluent integer[0, 5] x; action a() { x * 2; };"),
            "TypeCheckingError: The expression '(x * 2)' should be boolean or void, but it is "
            "integer [0, 10]");
  EXPECT_EQ(
      parse_error("fluent set(integer) s; s union {1};"),
      "TypeCheckingError: The expression '(s union {1})' should be boolean or void, but it is "
      "set(integer)");
  EXPECT_EQ(parse_error("fluent integer x; action a() { [all] x + 1; };"),
            "TypeCheckingError: Found a temporal expression having a non-boolean and non-void as "
            "second operand: [all] (x + 1)");
  // An undeclared name is left unresolved and reported when its type is asked for.
  EXPECT_EQ(parse_error("[end] y;"),
            "InternalError: Not implemented 'unresolved_symbol': unresolved<y>");
}

TEST_F(NameResolution, LabelOrderingsLinkLabelledStatements) {
  auto problem = parse(
      "fluent boolean p; fluent boolean q;\n"
      "[all] contains c1: p;\n[all] contains [3] c2: q;\n[all] contains c3: p;\n"
      "start(c1) < start(c2);");
  // The ordering start(c1) < start(c2) becomes a pair of labelled statements in labels_ordering
  // and not a fourth statement.
  EXPECT_EQ(problem->expressions.size(), 3u);
  ASSERT_EQ(problem->labels_ordering.size(), 1u);
  auto [first, second] = *problem->labels_ordering.begin();
  EXPECT_EQ(printed(first), "[all] contains c1: p");
  EXPECT_EQ(printed(second), "[all] contains [3] c2: q");
  // An unknown label surfaces as the bare message of the std::out_of_range thrown by a map lookup.
  EXPECT_EQ(parse_error("fluent boolean p; [all] contains c1: p; start(c1) < start(c9);"),
            "map::at");
}

TEST_F(NameResolution, CostMetricCoversNestedActions) {
  auto problem = parse(
      ":: (\"metric\", \"minimize-makespan\");\n"
      ":: (\"metric\", \"minimize-action-cost\", 1);\n"
      "type robot with { action go() :: (\"cost\", 4) { }; };\n"
      "action wait() { };");
  ASSERT_EQ(problem->metrics.size(), 2u);
  // Metrics keep the order of their annotations.
  EXPECT_EQ(problem->metrics[0]->kind, model::MINIMIZE_MAKESPAN);
  const auto& costs = cost_metric(problem).costs;
  // wait has no cost annotation and gets the default of 1; go, nested in robot, needs its own
  // annotation, and without it the parse fails as shown below.
  EXPECT_EQ(costs.at(problem->actions.at("wait")), number(1));
  EXPECT_EQ(costs.at(problem->user_types.at("robot")->actions.at("go")), number(4));
  EXPECT_EQ(parse_error(":: (\"metric\", \"minimize-action-cost\", 1);\n"
                        "type robot with { action go() { }; };"),
            "InternalError: The following action does not have a cost: go");
}

TEST_F(NameResolution, MetricExpressionsRefersToTheResult) {
  auto problem = parse(
      "fluent integer fuel; constant integer k; k := 2;\n"
      ":: (\"metric\", \"minimize\", fuel + k);");
  ASSERT_EQ(problem->metrics.size(), 1u);
  const auto& metric = static_cast<model::MinimizeExpressionOnFinalValue&>(*problem->metrics[0]);
  // The metric refers to fuel and k themselves; k appears as a reference to the constant and not
  // as its value 2.
  EXPECT_EQ(metric.expression,
            ef.make_plus(ef.make_fluent_reference(problem->fluents.at("fuel"), {}),
                         ef.make_constant_reference(problem->constants.at("k"), {})));
}

}  // namespace
}  // namespace dravo::testing
