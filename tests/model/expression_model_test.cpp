// Expressions over real model objects: printing, accessors and walkers.

#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/user_type.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

using NodeSet = std::unordered_set<Node*>;

// Fields initialise in declaration order, and each one uses the one above it: the Robot type, then
// its instance and parameter, then their references.
class ExpressionModelTest : public ModelTest {
 protected:
  std::shared_ptr<model::UserTypeImpl> robot = mf.make_user_type("Robot");
  std::shared_ptr<model::InstanceImpl> r1 = mf.make_instance("r1", robot);
  Node* r1_ref = ef.make_instance_reference(r1);
  std::shared_ptr<model::ParameterImpl> r = parameter("r", robot);
  Node* r_ref = ef.make_parameter_reference(r);
};

// A parametrised reference prints its arguments in parentheses, and an action status may carry an
// instance prefix. A forall lists each parameter's type and name, then its body in braces.
TEST_F(ExpressionModelTest, PrintsModelReferences) {
  auto at = boolean_fluent("at", {r});
  auto moving = boolean_fluent("moving");
  auto distance = mf.make_constant("distance", mf.make_integer_type(), {}, {r}, {});
  auto move = mf.make_action("move", {}, false, {r}, {}, {});
  struct Case {
    Node* expression;
    std::string text;
  };
  const Case cases[] = {
      {ef.make_fluent_reference(moving, {}), "moving"},
      {ef.make_fluent_reference(at, {r1_ref}), "at(r1)"},
      {ef.make_constant_reference(distance, {r_ref}), "distance(r)"},
      {ef.make_plus(ef.make_constant_reference(distance, {r1_ref}), integer_constant(1)),
       "(distance(r1) + 1)"},
      {ef.make_action_status_is(r1, move, "running"), "r1.move.action_status_is(running)"},
      {ef.make_action_status_is(move, "done"), "move.action_status_is(done)"},
      {ef.make_forall({r}, {ef.make_fluent_reference(at, {r_ref})}), "forall (Robot r ) {at(r);}"},
      {ef.make_forall({parameter("i", mf.make_integer_type(0, 3))}, {}),
       "forall (integer [0, 3] i ) {}"},
  };
  for (const auto& c : cases) EXPECT_EQ(printed(c.expression), c.text);
}

// A node does not keep its fluent alive. Once the last owner drops the fluent, the node still
// reports its kind, but anything needing the fluent itself throws.
TEST_F(ExpressionModelTest, DeadObjectsAreReportedWhenRead) {
  auto gone = boolean_fluent("gone");
  Node* reference = ef.make_fluent_reference(gone, {r1_ref});
  EXPECT_EQ(ef.get_fluent_from_reference(reference), gone);
  gone.reset();
  EXPECT_TRUE(ef.is_fluent_reference(reference));
  EXPECT_EQ(error_text([&] { ef.get_fluent_from_reference(reference); }),
            "InternalError: Trying to lock an expired weak_ptr!");
  EXPECT_EQ(error_text([&] { printed(reference); }),
            "InternalError: Trying to lock an expired weak_ptr!");
  // A new fluent of the same name never gets the old node.
  EXPECT_NE(ef.make_fluent_reference(boolean_fluent("gone"), {r1_ref}), reference);

  // The test keeps neither the parameter nor its user type. So printing the forall, which shows
  // the type's name, hits an expired reference.
  auto forall = ef.make_forall({parameter("t", mf.make_user_type("Temporary"))}, {});
  EXPECT_EQ(error_text([&] { printed(forall); }),
            "InternalError: Trying to lock an expired weak_ptr!");
}

TEST_F(ExpressionModelTest, FreeVariablesOfAnAssignment) {
  auto g_fluent = boolean_fluent("g");
  auto h_fluent = mf.make_fluent("h", robot, {}, {});
  auto f_fluent = boolean_fluent("f", {r});
  Node* g = ef.make_fluent_reference(g_fluent, {});
  Node* h = ef.make_fluent_reference(h_fluent, {});
  Node* f_of_h = ef.make_fluent_reference(f_fluent, {h});
  model::ExpressionFreeVars free_vars(env);
  // Free variables take in both sides of the assignment and the argument h nested inside f(h).
  EXPECT_EQ(free_vars(ef.make_assign(g, f_of_h)), (NodeSet{g, f_of_h, h}));
  EXPECT_EQ(printed(ef.make_assign(g, f_of_h)), "(g := f(h))");
}

TEST_F(ExpressionModelTest, SubstitutingParametersByObjects) {
  auto f = boolean_fluent("f", {r, parameter("s", robot)});
  Node* f_rr = ef.make_fluent_reference(f, {r_ref, r_ref});
  // Maps r to r1 wherever it occurs. The result matches by pointer because the factory hands back
  // the existing node for f(r1, r1).
  model::ExpressionSubstituter substitute(env, {{r_ref, r1_ref}}, {}, false);
  EXPECT_EQ(substitute(f_rr), ef.make_fluent_reference(f, {r1_ref, r1_ref}));
  EXPECT_EQ(printed(substitute(f_rr)), "f(r1, r1)");
}

}  // namespace
}  // namespace dravo::testing
