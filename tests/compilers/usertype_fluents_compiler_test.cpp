// Object-valued fluents become Boolean fluents over their values.

#include <set>
#include <string>

#include "compilers/compilers_test_support.hpp"
#include "compilers/usertype_fluents_compiler.hpp"
#include "model/action.hpp"
#include "model/expression_scope.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "model/user_type.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

// Robot r1, locations l1, l2, l3 and a sub-location s1 of a type derived
// from loc; the fluent pos(robot r) of type loc.
class UserTypeFluentsTest : public RobotsTest {
 protected:
  using Compiler = model::UserTypeFluentsCompiler;

  // The constructor makes subloc a subtype of loc and adds the type and its instance s1 to the
  // fixture's types and objects. Tests can then check whether an object of a derived type is
  // counted among the values of a loc-typed fluent.
  UserTypeFluentsTest() {
    sub->add_base_type(loc);
    types.push_back(sub);
    objects.push_back(s1);
  }

  Node* pos_of(Node* robot) { return ef.make_fluent_reference(pos, {robot}); }
  // Builds a problem from the given actions and problem-level statements. It declares only the
  // fluents pos and at, so every test sees the same set of fluents.
  ProblemPtr with(const std::vector<ActionPtr>& actions, const std::vector<Node*>& statements) {
    return problem(actions, {pos, at}, {}, statements);
  }
  // Prints the statements in the set's own iteration order. The expected vectors below therefore
  // fix the order in which the compiler emits them.
  std::vector<std::string> texts(const model::StatementSet& statements) {
    std::vector<std::string> result;
    for (Node* statement : statements) result.push_back(printed(statement));
    return result;
  }

  std::shared_ptr<model::UserTypeImpl> sub = mf.make_user_type("subloc");
  std::shared_ptr<model::InstanceImpl> s1 = mf.make_instance("s1", sub);
  std::shared_ptr<model::FluentImpl> pos = mf.make_fluent("pos", loc, {}, {parameter("r", robot)});
};

// Assigning l2 to pos(r1) is expected to become one Boolean assignment for each of l1, l2 and l3,
// with true only for the assigned object.
TEST_F(UserTypeFluentsTest, AssignmentsBecomeOneStatementPerValue) {
  Node* statement = at_start(ef.make_assign(pos_of(ref(r1)), ref(l2)));
  Compiler compiler(with({}, {statement}));
  auto output = compiler.get_problem();

  // The compiled fluent keeps the name pos but becomes Boolean and gains a trailing parameter ut
  // of type loc. The fluent at, which is not object-valued, comes back as the very same pointer.
  auto replaced = output->fluents.at("pos");
  EXPECT_EQ(replaced->type(), mf.make_boolean_type());
  ASSERT_EQ(replaced->arity(), 2u);
  EXPECT_EQ(replaced->parameters()[1]->name(), "ut");
  EXPECT_EQ(replaced->parameters()[1]->type(), loc);
  EXPECT_EQ(output->fluents.at("at"), at);

  EXPECT_EQ(
      texts(output->expressions),
      (std::vector<std::string>{"[start] (pos(r1, l1) := false)", "[start] (pos(r1, l2) := true)",
                                "[start] (pos(r1, l3) := false)"}));
}

// An equality is rewritten the same way whether the fluent is on the left or the right. It becomes
// a single conjunction that requires true for the compared object and false for every other loc
// object.
TEST_F(UserTypeFluentsTest, ComparisonsEitherWayRoundBecomeOneConjunction) {
  for (Node* condition :
       {ef.make_equals(pos_of(ref(r1)), ref(l2)), ef.make_equals(ref(l2), pos_of(ref(r1)))}) {
    auto action = mf.make_action("check", {}, false, {}, {at_end(condition)}, {});
    Compiler compiler(with({action}, {}));
    auto body = compiler.get_problem()->actions.at("check")->expressions;
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(
        printed(*body.begin()),
        "[end] ((pos(r1, l1) == false) and (pos(r1, l2) == true) and (pos(r1, l3) == false))");
  }
}

// With no parameters of its own, the compiled fluent has ut as its only parameter.
TEST_F(UserTypeFluentsTest, AnArgumentFreeFluentTakesTheValueAlone) {
  auto here = mf.make_fluent("here", loc, {}, {});
  Compiler compiler(problem(
      {}, {here}, {}, {at_start(ef.make_assign(ef.make_fluent_reference(here, {}), ref(l1)))}));
  auto output = compiler.get_problem();
  ASSERT_EQ(output->fluents.at("here")->arity(), 1u);
  EXPECT_EQ(output->fluents.at("here")->parameters()[0]->name(), "ut");
  EXPECT_EQ(output->expressions.size(), 3u);  // l1, l2, l3; not s1
}

// Plans for the compiled problem must translate back to plans over the input actions, for both
// time-triggered and partial-order plans.
TEST_F(UserTypeFluentsTest, PlansMapBackToTheInputActions) {
  auto action =
      mf.make_action("go", {}, false, {}, {at_end(ef.make_assign(pos_of(ref(r1)), ref(l3)))}, {});
  Compiler compiler(with({action}, {}));
  auto output = compiler.get_problem();
  auto replaced = output->fluents.at("pos");
  Node* yes = ef.make_boolean_constant(true);
  Node* no = ef.make_boolean_constant(false);
  Node* at_r1_l1 = ef.make_equals(ef.make_fluent_reference(at, {ref(r1), ref(l1)}), yes);
  // The post-condition mixes the compiled pos, once true at l2 and once false at l1, with the
  // untouched fluent at. Mapping back turns the true literal into pos(r1) == l2, drops the false
  // one and keeps at unchanged.
  Node* post_condition = ef.make_and(
      {ef.make_equals(ef.make_fluent_reference(replaced, {ref(r1), ref(l2)}), yes),
       ef.make_equals(ef.make_fluent_reference(replaced, {ref(r1), ref(l1)}), no), at_r1_l1});

  auto timed = std::make_shared<TimeTriggeredPlan>(env);
  timed->add_step(std::make_shared<TimeTriggeredStep>(rational(1), output->actions.at("go"),
                                                      std::vector<Node*>{}, rational(2),
                                                      post_condition, nullptr));
  // map_back returns the same plan kind it is given, so the static cast matches what the test
  // passes in.
  auto back = std::static_pointer_cast<TimeTriggeredPlan>(compiler.map_back(timed));
  auto step = back->steps.at(rational(1)).at(0);
  EXPECT_EQ(step->action, action);
  EXPECT_EQ(step->duration, rational(2));
  EXPECT_EQ(step->post_condition,
            ef.make_and({ef.make_equals(pos_of(ref(r1)), ref(l2)), at_r1_l1}));

  auto ordered = std::make_shared<POTPlan>(env);
  auto first =
      ordered->add_step(rational(0), output->actions.at("go"), {}, rational(2), nullptr, nullptr);
  auto second =
      ordered->add_step(rational(1), output->actions.at("go"), {}, rational(2), nullptr, nullptr);
  ordered->add_precedence(first, second);
  auto mapped = std::static_pointer_cast<POTPlan>(compiler.map_back(ordered));
  auto steps = mapped->steps_by_id();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0]->action, action);
  // Both steps use the same action, so the later step is picked out by its delay of 1. The
  // precedence between the two steps must survive the mapping.
  const auto& later = steps[0]->delay == rational(1) ? steps[0] : steps[1];
  const auto& earlier = later == steps[0] ? steps[1] : steps[0];
  EXPECT_EQ(mapped->get_predecessors(later), POTPlan::StepSet{earlier});

  // This plan uses the input action instead of the compiled one, which map_back reports as an
  // unknown action.
  auto stranger = std::make_shared<TimeTriggeredPlan>(env);
  stranger->add_step(std::make_shared<TimeTriggeredStep>(rational(0), action, std::vector<Node*>{},
                                                         rational(2), nullptr, nullptr));
  EXPECT_EQ(error_text([&] { compiler.map_back(stranger); }),
            "InternalError: Found an action that is unknown to the usertype fluents compiler!");
}

TEST_F(UserTypeFluentsTest, RefusesWhatItCannotRewrite) {
  auto simulated = std::make_shared<model::SimulatedEffectImpl>();
  auto r = parameter("r", robot);
  struct Case {
    ProblemPtr input;
    std::string message;
  };
  // The cases cover, in order: the fixture's move_action, which the expected message marks as not
  // ground; an action with a simulated effect; an assignment whose right side is another fluent; a
  // fluent whose argument is a forall variable; and an equality between two object-valued fluents.
  const std::vector<Case> cases = {
      {with({move_action()}, {}),
       "UserTypeFluentsCompiler transformer only works with ground actions!"},
      {with({mf.make_action("a", {}, false, {}, {}, {simulated})}, {}),
       "Usertype fluents compiler cannot be applied to problem with simulated effects"},
      {with({}, {at_start(ef.make_assign(pos_of(ref(r1)), pos_of(ref(r2))))}),
       "The UserTypeFluentsSubstituter supports only constant value as right-value assignment!"},
      {with({mf.make_action("b", {}, false, {}, {at_start(ef.make_forall({r}, {pos_of(ref(r))}))},
                            {})},
            {}),
       "The UserTypeFluentsSubstituter works only with fluents with constant parameters!"},
      {with({}, {at_end(ef.make_equals(pos_of(ref(r1)), pos_of(ref(r2))))}),
       "The UserTypeFluentsSubstituter supports object-valued fluents only in assignments of "
       "objects and comparisons with objects: [end] (pos(r1) == pos(r2))"},
  };
  // Constructing the compiler never fails here; each error appears only when get_problem is
  // called.
  for (const auto& c : cases) {
    Compiler compiler(c.input);
    EXPECT_EQ(error_text([&] { compiler.get_problem(); }), "InternalError: " + c.message);
  }
}

}  // namespace
}  // namespace dravo::testing
