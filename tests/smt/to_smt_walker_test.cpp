/*
 * Tests how the planner translates model expressions into SMT formulas with to_smt, keyed by an
 * action (or null for the problem), three steps, a horizon and an abstract flag. The Translation
 * fixture builds expressions with the expression factory and prints the results for comparison.
 * Cases cover operator folding and neutral elements, anchors and assignments, argument steps,
 * constants as chains over their entries, and the errors for unsupported nodes. TimedExpressions
 * covers effects and conditions over points and intervals, the abstract step and contains.
 */
#include "smt_test_support.hpp"

#include "core/errors.hpp"
#include "model/constant.hpp"
#include "model/model_factory.hpp"

namespace dravo::testing {
namespace {

class Translation : public SmtPlannerTest {
 protected:
  // A reference to a fluent that takes no arguments.
  Node* ref(const std::string& name) { return ef.make_fluent_reference(fluent(name), {}); }
  Node* number(long value) { return ef.make_integer_constant(integer(value)); }
  // body placed at the single time point anchor.
  Node* at(Node* anchor, Node* body) {
    return ef.make_temporal_expression(ef.make_point_interval(anchor), body);
  }
  // Under the key (action, step, step, step, horizon, abstract).
  std::string of_action(const std::string& name, Node* e, unsigned long step, unsigned long horizon,
                        bool abstract = false) {
    // The one step fills all three step slots, so arguments are read in the same step as the
    // fluent they index.
    return text(planner->to_smt(action(name), e, step, step, step, horizon, abstract));
  }
  std::string of_problem(Node* e, unsigned long horizon, bool abstract = false) {
    // Problem expressions have no action and sit at step 0, so every fluent reads its _0 variable.
    return text(planner->to_smt(nullptr, e, 0, 0, 0, horizon, abstract));
  }
};

TEST_F(Translation, OperatorsFoldFromTheLeft) {
  SmtPlanner& p = planner_for("fluent float a; fluent float b; fluent float c; fluent boolean g;");
  EXPECT_EQ(of_problem(ef.make_plus({ref("a"), ref("b"), ref("c")}), 3),
            "((fluent_a_0 + fluent_b_0) + fluent_c_0)");
  // A single operand comes back unwrapped rather than inside an and.
  EXPECT_EQ(of_problem(ef.make_and({ref("g")}), 3), "fluent_g_0");
  EXPECT_EQ(of_problem(number(3), 3), "3");
  // The integer constant 3 becomes a rational constant in the SMT factory.
  EXPECT_TRUE(p.factory().is_rational_constant(p.to_smt(nullptr, number(3), 0, 0, 0, 3, false)));
  EXPECT_EQ(of_problem(ef.make_minus(ref("a"), ef.make_div(ref("b"), number(2))), 3),
            "(fluent_a_0 - (fluent_b_0 / 2))");
  // Without operands: the neutral elements.
  EXPECT_EQ(of_problem(ef.make_and(std::vector<Node*>{}), 3), "true");
  EXPECT_EQ(of_problem(ef.make_or(std::vector<Node*>{}), 3), "false");
  EXPECT_EQ(of_problem(ef.make_plus(std::vector<Node*>{}), 3), "0");
  EXPECT_EQ(of_problem(ef.make_times(std::vector<Node*>{}), 3), "1");
  // Start and end of the problem and of an action.
  EXPECT_EQ(of_problem(ef.make_start_anchor(), 4), "0");
  // Horizon 4 has steps 0 to 3, so the problem ends at t_3; with the abstract step it ends at t_4.
  EXPECT_EQ(of_problem(ef.make_end_anchor(), 4), "t_3");
  EXPECT_EQ(of_problem(ef.make_end_anchor(), 4, true), "t_4");
  // The same node under the same key is the same formula.
  Node* sum = ef.make_plus(ref("a"), ref("b"));
  // Translations are cached per node and key, so pointer equality holds.
  EXPECT_EQ(p.to_smt(nullptr, sum, 0, 0, 0, 3, false), p.to_smt(nullptr, sum, 0, 0, 0, 3, false));
}

TEST_F(Translation, AssignmentsReadThePreviousState) {
  planner_for(
      "fluent integer x; [start] x := 0; action a() { duration := 1; [start] x := x + 1; };");
  Node* increment = ef.make_assign(ref("x"), ef.make_plus(ref("x"), number(1)));
  // The assignment at step 3 writes fluent_x_3 from the previous step's fluent_x_2.
  EXPECT_EQ(of_action("a", increment, 3, 5), "(fluent_x_3 == (fluent_x_2 + 1))");
  // Step 0 has no previous step, so the right side also reads step 0.
  EXPECT_EQ(of_action("a", increment, 0, 5), "(fluent_x_0 == (fluent_x_0 + 1))");
  // The action's end at step 4 is its start time t_4 plus the fixed duration 1.
  EXPECT_EQ(of_action("a", ef.make_end_anchor(), 4, 6), "(t_4 + 1)");
}

TEST_F(Translation, ArgumentsAreReadInTheArgumentStep) {
  SmtPlanner& p =
      planner_for("type loc; instance loc l1, l2; fluent loc where; fluent boolean open(loc l);");
  Node* open_where = ef.make_fluent_reference(fluent("open"), {ref("where")});
  // Steps 5, 5, 4: open is read at step 5, its argument where at step 4; where == 1 selects l2,
  // whose code is 1, with l1 as the else.
  EXPECT_EQ(text(p.to_smt(nullptr, open_where, 5, 5, 4, 7, false)),
            "(((fluent_where_4 == 1)) ? fluent_open_l2_5 : fluent_open_l1_5)");
}

TEST_F(Translation, ConstantsBecomeChainsOverTheirEntries) {
  planner_for(
      "type obj; instance obj o1, o2; fluent obj x;"
      "constant integer c(obj o); c(o1) := 10; c(o2) := 20;"
      "constant integer d(obj o); d(o1) := 10; d(o2) := 20; d(*) := 7;"
      "constant integer k; k := 4;");
  auto constant = [&](const char* name) {
    return ef.make_constant_reference(problem->constants.at(name), {ref("x")});
  };
  // The chain tests o2's code 1 first, then o1's code 0; c has no default, so the innermost else
  // repeats o1's value 10.
  EXPECT_EQ(of_problem(constant("c"), 3),
            "(((1 == fluent_x_0)) ? 20 : (((0 == fluent_x_0)) ? 10 : 10))");
  // d's default d(*) := 7 closes the chain instead.
  EXPECT_EQ(of_problem(constant("d"), 3),
            "(((1 == fluent_x_0)) ? 20 : (((0 == fluent_x_0)) ? 10 : 7))");
  // A constant without parameters translates straight to its value.
  EXPECT_EQ(of_problem(ef.make_constant_reference(problem->constants.at("k"), {}), 3), "4");
}

TEST_F(Translation, RefusesWhatItCannotEncode) {
  planner_for("fluent float a; fluent boolean g; action act() { duration := 1; };");
  // u is made with no values, so reading it is refused.
  auto unset =
      env.model_factory->make_constant("u", env.model_factory->make_integer_type(), {}, {}, {});
  Node* a = ref("a");
  const std::vector<std::pair<Node*, std::string>> cases = {
      {ef.make_sqrt(a, number(2)), "InternalError: Sqrt operator is not supported"},
      {ef.make_increase(a, number(1)), "InternalError: Increase operator is not supported"},
      {ef.make_decrease(a, number(1)), "InternalError: Decrease operator is not supported"},
      {ef.make_time_anchor(), "InternalError: #t is not supported"},
      {ef.make_duration_anchor(), "InternalError: Duration is not supported outside of an action"},
      {ef.make_constant_reference(unset, {}),
       "InvalidParameterError: Found uninitialized constant in the model: u"},
  };
  // Each case goes through of_problem with no action, which is why the duration anchor reports use
  // outside of an action.
  for (const auto& [expression, message] : cases)
    EXPECT_EQ(error_text([&] { of_problem(expression, 3); }), message);
  Node* range =
      ef.make_in_assign(ef.make_duration_anchor(), ef.make_closed_interval(number(1), number(2)));
  EXPECT_EQ(error_text([&] { of_action("act", range, 1, 3); }),
            "InternalError: Duration ranges are not supported");
}

class TimedExpressions : public Translation {};

TEST_F(TimedExpressions, EffectsHappenAtAStepWithTheirTime) {
  planner_for("fluent integer x; [start] x := 0; action a() { duration := 2; [start] x := 1; };");
  Node* effect = at(ef.make_start_anchor(), ef.make_assign(ref("x"), number(1)));
  // Horizon 4 has steps 2 and 3 after the action's step 2; the effect holds in whichever of them
  // has time t_2, the action's start.
  EXPECT_EQ(of_action("a", effect, 2, 4),
            "(((t_2 == t_2) & (fluent_x_2 == 1)) | ((t_3 == t_2) & (fluent_x_3 == 1)))");
  // The abstract form adds the case of a start after t_3, the last concrete step.
  EXPECT_EQ(
      of_action("a", effect, 2, 4, true),
      "(((t_2 == t_2) & (fluent_x_2 == 1)) | ((t_3 == t_2) & (fluent_x_3 == 1)) | (t_3 < t_2))");
  Node* interval = ef.make_temporal_expression(
      ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor()),
      ef.make_assign(ref("x"), number(1)));
  // Only point intervals may carry effects.
  EXPECT_EQ(error_text([&] { of_action("a", interval, 1, 3); }),
            "InternalError: Effects on non-point intervals are not supported");
  // A body whose last assignment sets the duration is a condition.
  Node* condition =
      at(ef.make_start_anchor(), ef.make_and(ef.make_assign(ef.make_duration_anchor(), number(2)),
                                             ef.make_gt(ref("x"), number(0))));
  // A prefix check: the formula starts the way conditions do, not the way the effect disjunction
  // does.
  EXPECT_EQ(of_action("a", condition, 1, 2).rfind("((t_1 >= t_1)", 0), 0u);
}

TEST_F(TimedExpressions, ConditionsHoldInEveryStateTheyCover) {
  planner_for("fluent boolean g; fluent float hi; action a() { duration := 2; };");
  Node* g = ref("g");
  // Step 1 of horizon 3: the last step t_2 must reach the time; each state implies g when it
  // covers t_1; a time of 0 falls to state 0.
  EXPECT_EQ(of_action("a", at(ef.make_start_anchor(), g), 1, 3),
            "((t_2 >= t_1) & ((((0 < t_1) & (t_1 >= t_1)) -> fluent_g_0) & (((t_1 < t_1) & (t_2 >= "
            "t_1)) -> "
            "fluent_g_1)) & ((t_1 == 0) -> fluent_g_0))");
  Node* hi = number(9);
  // The closed interval 0 to 9 at horizon 2: the last step must reach 9, the state at the start
  // point and each state overlapping the interval must hold g, and a start at 0 means state 0.
  EXPECT_EQ(of_problem(ef.make_temporal_expression(ef.make_closed_interval(number(0), hi), g), 2),
            "((t_1 >= 9) & ((((0 < 0) & (t_1 >= 0)) -> fluent_g_0)) & ((((0 < 9) & (0 >= 0)) -> "
            "fluent_g_0) & "
            "(((t_1 < 9) & (t_1 >= 0)) -> fluent_g_1)) & ((0 == 0) -> fluent_g_0))");
  // The open form swaps the start point's strict and non-strict comparisons, uses strict
  // comparisons against the start elsewhere, and drops the clause for a start at 0.
  EXPECT_EQ(of_problem(ef.make_temporal_expression(ef.make_open_interval(number(0), hi), g), 2),
            "((t_1 >= 9) & ((((0 <= 0) & (t_1 > 0)) -> fluent_g_0)) & ((((0 < 9) & (0 > 0)) -> "
            "fluent_g_0) & "
            "(((t_1 < 9) & (t_1 > 0)) -> fluent_g_1)))");
}

TEST_F(TimedExpressions, TheAbstractStepExcusesConditionsAfterTheLastConcreteStep) {
  planner_for(
      "type obj; instance obj o1, o2, o3; fluent boolean g; fluent boolean f(obj o, boolean b);"
      "action a() { duration := 2; };");
  Node* g = ref("g");
  Node* all = ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor());
  Node* open = ef.make_open_interval(ef.make_start_anchor(), ef.make_end_anchor());
  // An action at the abstract step 3 of horizon 3 has no entry or inside step.
  EXPECT_EQ(of_action("a", ef.make_temporal_expression(all, g), 3, 3, true),
            "(((t_3 == 0) -> fluent_g_0) & ((t_2 < t_3) -> (fluent_g_2 | mod_fluent_g)))");
  EXPECT_EQ(of_action("a", ef.make_temporal_expression(open, g), 3, 3, true),
            "((t_2 < t_3) -> (fluent_g_2 | mod_fluent_g))");
  // A body reading f lists every ground instance of f, the object fastest.
  Node* reads_f =
      ef.make_fluent_reference(fluent("f"), {object("o2"), ef.make_boolean_constant(true)});
  // The excuse disjoins the state-1 value of f(o2, true) with the mod marker of every ground
  // instance of f, not only of (o2, true).
  std::string formula = of_problem(at(ef.make_end_anchor(), reads_f), 2, true);
  std::size_t excuse = formula.find(
      "(fluent_f_o2_true_1 | mod_fluent_f_o1_true | mod_fluent_f_o2_true | "
      "mod_fluent_f_o3_true | mod_fluent_f_o1_false | mod_fluent_f_o2_false | "
      "mod_fluent_f_o3_false)");
  EXPECT_NE(excuse, std::string::npos) << formula;
}

TEST_F(TimedExpressions, ContainsIsRefusedOutsideItsOneForm) {
  planner_for("fluent boolean g; action a() { duration := 2; };");
  Node* g = ref("g");
  Node* closed = ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor());
  auto contains = [&](Node* interval, Node* duration) {
    return ef.make_temporal_expression(ef.make_contains(interval, duration, ""), g);
  };
  // With the abstract flag the abstract-step error comes first, even when a duration is also
  // given.
  EXPECT_EQ(error_text([&] { of_action("a", contains(closed, number(1)), 1, 3, true); }),
            "InternalError: Unsupported abstract step encoding with contains");
  EXPECT_EQ(error_text([&] { of_action("a", contains(closed, number(1)), 1, 3); }),
            "InternalError: Unsupported contains with duration");
  EXPECT_EQ(error_text([&] {
              of_action("a", contains(ef.make_point_interval(ef.make_start_anchor()), nullptr), 1,
                        3);
            }),
            "InternalError: Malformed problem, no condition can be contained in a single-point "
            "interval.");
  EXPECT_EQ(
      error_text([&] {
        of_action(
            "a",
            contains(ef.make_open_interval(ef.make_start_anchor(), ef.make_end_anchor()), nullptr),
            1, 3);
      }),
      "InternalError: Unsupported contains on non-closed intervals");
  // The one accepted form, closed without a duration, gives one disjunct for each of states 0 and
  // 1 of horizon 2: g in that state with bounds against the span from t_1 to t_1 + 2, the fixed
  // duration. A further disjunct covers a start at time 0 with g in state 0.
  EXPECT_EQ(of_action("a", contains(closed, nullptr), 1, 2),
            "(((t_1 >= (t_1 + 2)) & (((0 < t_1) & (t_1 >= t_1) & fluent_g_0))) | "
            "((t_1 >= (t_1 + 2)) & (((t_1 < (t_1 + 2)) & (t_1 >= t_1) & fluent_g_1))) | "
            "((t_1 == 0) & fluent_g_0))");
}

}  // namespace
}  // namespace dravo::testing
