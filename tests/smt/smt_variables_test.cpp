/*
 * Tests how SmtPlanner names, caches and constrains its SMT variables, and how it encodes a fluent
 * applied to arguments. Each test builds a planner from ANML text with planner_for, then asks it
 * for variables by their key: action, fluent with its argument objects, or parameter, plus a step.
 * Equal keys must yield the same node, and a bounded variable gets its range constraint only on
 * first creation. Each new variable is logged once at debug level. Variable arguments become
 * if-then-else chains over the fluent's ground tuples.
 */
#include "smt_test_support.hpp"

#include "core/errors.hpp"

namespace dravo::testing {
namespace {

class SmtVariables : public SmtPlannerTest {};

TEST_F(SmtVariables, NamesAndCachesFollowTheirKeys) {
  SmtPlanner& p = planner_for(
      "type robot; type loc; instance robot r1; instance loc l1, l2;"
      "fluent boolean at(robot r, loc l); fluent integer[0, 10] f; fluent float free;"
      "action load() { duration := 2 + 3; };"
      "action walk() { duration >= 1; duration <= 4; };");
  // The name joins the prefix, the action name and the step, here 3.
  EXPECT_EQ(text(p.action(action("load"), 3)), "action_load_3");
  std::vector<Node*> r1_l2{object("r1"), object("l2")};
  // Argument objects appear by name between the fluent name and the step; the mod_ form has no
  // step.
  EXPECT_EQ(text(p.fluent_function(fluent("at"), r1_l2, 4)), "fluent_at_r1_l2_4");
  EXPECT_EQ(text(p.mod_fluent_function(fluent("at"), r1_l2)), "mod_fluent_at_r1_l2");

  // Step 0's time is the constant 0 rather than a variable, so no t_0 is ever made.
  Node* zero = p.t(0);
  EXPECT_TRUE(p.factory().is_rational_constant(zero));
  EXPECT_EQ(text(zero), "0");
  EXPECT_FALSE(p.factory().has_variable("t_0"));
  // Pointer equality: a second request for the same key returns the cached node.
  EXPECT_EQ(p.t(3), p.t(3));
  EXPECT_EQ(p.mod_fluent(fluent("f")), p.mod_fluent(fluent("f")));

  // A fixed duration is one constant; a bounded one a variable per step.
  EXPECT_EQ(text(p.dur(action("load"), 1)), "5");
  // The fixed duration 2 + 3 folds to 5, and every step shares that one constant node.
  EXPECT_EQ(p.dur(action("load"), 1), p.dur(action("load"), 2));
  EXPECT_EQ(text(p.dur(action("walk"), 1)), "dur_walk_1");
  EXPECT_EQ(text(p.dur(action("walk"), 2)), "dur_walk_2");

  // Side constraints: once per variable, none for Booleans or unbounded numbers.
  std::size_t before = p.side_constraints().size();
  // f is integer[0, 10], so this first call adds the only constraint; the repeat hits the cache.
  p.fluent(fluent("f"), 1);
  p.fluent(fluent("f"), 1);
  p.fluent(fluent("free"), 1);
  p.fluent_function(fluent("at"), r1_l2, 1);
  ASSERT_EQ(p.side_constraints().size(), before + 1);
  // The bounds 0 and 10 come from the declared range of f.
  EXPECT_EQ(text(p.side_constraints().back()), "((fluent_f_1 >= 0) & (fluent_f_1 <= 10))");
}

TEST_F(SmtVariables, NewMarkersAndGroundVariablesLogOnceAtDebug) {
  SmtPlanner& p =
      planner_for("type loc; instance loc l1; fluent boolean open(loc l); fluent boolean g;");
  std::vector<Node*> l1{object("l1")};
  {
    // At level 3 the creation messages are not written, but the variable is still made, so the
    // same call below at level 4 finds it cached and logs nothing.
    LogCapture log(3);
    p.fluent_function(fluent("open"), l1, 2);
    EXPECT_EQ(log.text(), "");
  }
  LogCapture log(4);
  p.fluent_function(fluent("open"), l1, 2);  // cached
  p.fluent_function(fluent("open"), l1, 3);
  p.mod_fluent(fluent("g"));
  p.mod_fluent(fluent("g"));
  p.mod_fluent_function(fluent("open"), l1);
  std::string lines = log.text();
  // Three lines: the new step-3 variable, the first mod_fluent_g and mod_fluent_open_l1; the
  // cached step-2 variable and the repeated mod_fluent_g add none.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;
  EXPECT_NE(lines.find(" DEBUG: Created: fluent_open_l1_3\n"), std::string::npos);
  EXPECT_NE(lines.find(" DEBUG: Created: mod_fluent_g\n"), std::string::npos);
  EXPECT_NE(lines.find(" DEBUG: Created: mod_fluent_open_l1\n"), std::string::npos);
}

// Joining names with underscores could collide: f_a without arguments and f applied to a would
// both read fluent_f_a_1, and parameter z of x_y and parameter y_z of x would both read
// param_x_y_z_1.
TEST_F(SmtVariables, DistinctStateVariablesNeverShareAName) {
  SmtPlanner& p = planner_for(
      "type obj; instance obj a; fluent boolean f_a; fluent integer f(obj o);"
      "action x_y(obj z) {}; action x(obj y_z) {};");
  Node* plain = p.fluent(fluent("f_a"), 1);
  Node* applied = p.fluent_function(fluent("f"), {object("a")}, 1);
  EXPECT_EQ(text(plain), "fluent_f_a_1");
  EXPECT_NE(plain, applied);
  EXPECT_NE(text(applied), "fluent_f_a_1");
  Node* first = p.parameter(action("x_y")->parameters()[0], 1);
  Node* second = p.parameter(action("x")->parameters()[0], 1);
  EXPECT_EQ(text(first), "param_x_y_z_1");
  EXPECT_NE(first, second);
}

TEST_F(SmtVariables, UserTypesAdmitExactlyTheirOwnObjects) {
  SmtPlanner& p = planner_for(
      "type vehicle; type truck < vehicle; instance vehicle v1; instance truck k1;"
      "fluent vehicle driver;");
  // Creating fluent_driver_1 adds its type constraint as the newest side constraint.
  p.fluent(fluent("driver"), 1);
  // Codes follow object names: k1 is 0, v1 is 1; only v1 is a vehicle itself.
  EXPECT_EQ(text(p.side_constraints().back()), "((fluent_driver_1 == 1))");
}

TEST_F(SmtVariables, FluentEncodingPicksGroundVariables) {
  SmtPlanner& p = planner_for(
      "type loc; type none; instance loc l1, l2; fluent boolean open(loc l, boolean b);"
      "fluent boolean empty(none n);");
  auto& f = p.factory();
  // The planner's encoding of l2, used as a constant argument.
  Node* l2 = p.instance(problem->instances_by_name.at("l2"));
  Node* yes = f.make_boolean_constant(true);
  // Constant arguments: the ground variable itself.
  EXPECT_EQ(text(p.fluent_encoding(fluent("open"), {l2, yes}, 2, false)), "fluent_open_l2_true_2");
  // Constant arguments outside the domain: the first tuple's variable.
  EXPECT_EQ(text(p.fluent_encoding(fluent("open"), {f.make_rational_constant(7), yes}, 2, false)),
            "fluent_open_l1_true_2");
  // A variable argument: a chain of if-then-else over the tuples.
  Node* x = f.make_variable("x", f.real_type());
  // l2 has code 1 and l1 code 0, so x == 1 selects l2's variable and the l1 variable is the final
  // else.
  EXPECT_EQ(text(p.fluent_encoding(fluent("open"), {x, yes}, 2, false)),
            "(((x == 1)) ? fluent_open_l2_true_2 : fluent_open_l1_true_2)");
  // With no tuples to chain over, the encoding raises InvalidParameterError naming the parameter
  // and fluent.
  EXPECT_EQ(error_text([&] { p.fluent_encoding(fluent("empty"), {x}, 1, false); }),
            "InvalidParameterError: A parameter have no possible instances: n in fluent empty");
}

}  // namespace
}  // namespace dravo::testing
