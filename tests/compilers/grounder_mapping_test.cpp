// Mapping plans and action instances between a ground problem and its
// lifted one.

#include <map>
#include <set>

#include "compilers/grounder.hpp"
#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

using model::Grounder;
using Parameters = std::vector<Node*>;

// a(T x, integer n, T y) and b(T x) over the objects o1, o2 of T, and the
// fluent p(T), ground with fluents. With x varying fastest, a_2 stands for
// a(o1, _, o2) and keeps the parameter n; b_1 stands for b(o2).
class GrounderMappingTest : public CompilerTest {
 protected:
  GrounderMappingTest() {
    types = {type};
    objects = {o1, o2};
    grounder = std::make_shared<Grounder>(problem({a, b}, {p}, {}, {}), true, true);
    output = grounder->get_problem();
  }

  // Uses at, so a misspelt ground name fails the test instead of yielding an empty pointer.
  ActionPtr ground(const std::string& name) { return output->actions.at(name); }

  std::shared_ptr<TimeTriggeredStep> step(const rational& start, const ActionPtr& action,
                                          const Parameters& parameters, Node* post = nullptr) {
    return std::make_shared<TimeTriggeredStep>(start, action, parameters, post, nullptr);
  }

  // Members are initialized in declaration order, so type has to come before the objects, actions
  // and fluent that use it.
  std::shared_ptr<model::UserTypeImpl> type = mf.make_user_type("T");
  std::shared_ptr<model::InstanceImpl> o1 = mf.make_instance("o1", type);
  std::shared_ptr<model::InstanceImpl> o2 = mf.make_instance("o2", type);
  // The integer parameter n has no bounds and so cannot be enumerated; grounding enumerates x and
  // y only. With x fastest, index x + 2y gives 0 + 2 * 1 = 2 for (o1, o2), hence a_2.
  ActionPtr a = mf.make_action(
      "a", {}, false,
      {parameter("x", type), parameter("n", mf.make_integer_type()), parameter("y", type)}, {}, {});
  ActionPtr b = mf.make_action("b", {}, false, {parameter("x", type)}, {}, {});
  std::shared_ptr<model::FluentImpl> p =
      mf.make_fluent("p", mf.make_boolean_type(), {}, {parameter("x", type)});
  std::shared_ptr<Grounder> grounder;
  ProblemPtr output;
};

// map_back puts the stored value back into its lifted slot: a_2 with {5} becomes a(o1, 5, o2), and
// the instance passed in comes back unchanged.
TEST_F(GrounderMappingTest, InstancesMapBackWithTheStoredValuesInPlace) {
  auto context = mf.make_instance("ctx", type);
  auto [instance, lifted, parameters] = grounder->map_back(context, ground("a_2"), {number(5)});
  EXPECT_EQ(instance, context);
  EXPECT_EQ(lifted, a);
  EXPECT_EQ(parameters, (Parameters{ref(o1), number(5), ref(o2)}));

  // A null instance is accepted, and b_1, which stores no values, maps to b(o2) because o2 has
  // index 1.
  auto [none, lifted_b, values] = grounder->map_back(nullptr, ground("b_1"), {});
  EXPECT_EQ(lifted_b, b);
  EXPECT_EQ(values, Parameters{ref(o2)});
}

// a is lifted, so it is not one of the ground actions. a_2 without a value for n cannot rebuild
// its lifted parameters. The test expects map_forward to refuse both a, whose n is unbounded, and
// b when it is given two arguments for its one parameter, and to give the same message each time.
TEST_F(GrounderMappingTest, InstanceMappingFailures) {
  EXPECT_EQ(error_text([&] { grounder->map_back(nullptr, a, {}); }),
            "InternalError: Found an action that is unknown to the transformer!");
  EXPECT_EQ(error_text([&] { grounder->map_back(nullptr, ground("a_2"), {}); }),
            "InternalError: Missing parameters initialization in grounder map-back!");
  const std::string finite_only =
      "InternalError: Grounder map forward works only with action with only finite parameters!";
  EXPECT_EQ(error_text([&] {
              grounder->map_forward(nullptr, a, {ref(o1), ref(o2)});
            }),
            finite_only);
  EXPECT_EQ(error_text([&] {
              grounder->map_forward(nullptr, b, {ref(o1), ref(o2)});
            }),
            finite_only);
}

// The context instance is dropped, and b(o2) becomes the single ground action b_1 with no values
// left and no condition.
TEST_F(GrounderMappingTest, InstancesMapForwardToTheOneGroundAction) {
  auto forward = grounder->map_forward(mf.make_instance("ctx", type), b, {ref(o2)});
  ASSERT_EQ(forward.size(), 1u);
  auto [instance, action, parameters, condition] = forward.front();
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(action, ground("b_1"));
  EXPECT_TRUE(parameters.empty());
  EXPECT_EQ(condition, nullptr);
}

// p_1 is p(o2) by the same numbering. The plan holds a_2 at 1 with n = 5 and duration 3/2, b_1
// also at 1, and b_0 at 0.
TEST_F(GrounderMappingTest, TimeTriggeredPlansMapBothWays) {
  Node* ground_p = ef.make_fluent_reference(output->fluents.at("p_1"), {});
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  plan->add_step(std::make_shared<TimeTriggeredStep>(
      rational(1), ground("a_2"), Parameters{number(5)}, rational(3, 2), ground_p, nullptr));
  plan->add_step(step(rational(1), ground("b_1"), {}));
  plan->add_step(step(rational(0), ground("b_0"), {}, ef.make_not(ground_p)));

  // map_back returns a new plan whose steps are keyed by start time. Steps with the same start
  // keep their order, and ground fluents in post conditions become references to p. The Node
  // pointers are compared directly, so the factory is expected to return one node for equal
  // expressions.
  auto back = std::dynamic_pointer_cast<TimeTriggeredPlan>(grounder->map_back(plan));
  ASSERT_TRUE(back);
  EXPECT_NE(back, plan);
  ASSERT_EQ(back->steps.size(), 2u);
  const auto& at_zero = back->steps.at(rational(0));
  const auto& at_one = back->steps.at(rational(1));
  ASSERT_EQ(at_one.size(), 2u);
  EXPECT_EQ(at_one[0]->action, a);
  EXPECT_EQ(at_one[0]->parameters, (Parameters{ref(o1), number(5), ref(o2)}));
  EXPECT_TRUE(at_one[0]->has_duration);
  EXPECT_EQ(at_one[0]->duration, rational(3, 2));
  EXPECT_EQ(at_one[0]->post_condition, ef.make_fluent_reference(p, {ref(o2)}));
  EXPECT_EQ(at_one[1]->action, b);
  EXPECT_FALSE(at_one[1]->has_duration);
  EXPECT_EQ(at_zero[0]->post_condition, ef.make_not(ef.make_fluent_reference(p, {ref(o2)})));
  // The plan passed in is unchanged.
  EXPECT_EQ(plan->steps.at(rational(1))[0]->action, ground("a_2"));

  // Mapping forward again restores a_2 with only the value 5 and keeps the duration, but the test
  // expects the post condition to come back as null.
  auto forward = grounder->map_forward(back);
  ASSERT_EQ(forward->steps.at(rational(1)).size(), 2u);
  const auto& first = forward->steps.at(rational(1))[0];
  EXPECT_EQ(first->action, ground("a_2"));
  EXPECT_EQ(first->parameters, Parameters{number(5)});
  EXPECT_EQ(first->duration, rational(3, 2));
  EXPECT_EQ(first->post_condition, nullptr);
  EXPECT_EQ(forward->steps.at(rational(1))[1]->action, ground("b_1"));
  EXPECT_EQ(forward->steps.at(rational(0))[0]->action, ground("b_0"));
}

// map_back refuses the lifted a, and map_forward refuses the ground b_0. A step of a with one
// argument instead of three fails the count check. A null plan pointer matches no plan kind.
TEST_F(GrounderMappingTest, PlanMappingFailures) {
  auto unknown = std::make_shared<TimeTriggeredPlan>(env);
  unknown->add_step(step(rational(0), a, {ref(o1), number(1), ref(o2)}));
  EXPECT_EQ(error_text([&] { grounder->map_back(unknown); }),
            "InternalError: Found an action that is unknown to the grounder!");
  auto lifted = std::make_shared<TimeTriggeredPlan>(env);
  lifted->add_step(step(rational(0), ground("b_0"), {}));
  EXPECT_EQ(error_text([&] { grounder->map_forward(lifted); }),
            "InternalError: Found an action that is unknown to the grounder!");
  auto short_step = std::make_shared<TimeTriggeredPlan>(env);
  short_step->add_step(step(rational(0), a, {ref(o1)}));
  EXPECT_EQ(error_text([&] { grounder->map_forward(short_step); }),
            "InternalError: Wrong number of parameters for action a in a plan to be ground");
  EXPECT_EQ(error_text([&] { grounder->map_back(std::shared_ptr<Plan>()); }),
            "InternalError: Unknown plan kind to be converted by grounder");
}

// Each kind maps to an empty plan of the same kind, both back and forward.
TEST_F(GrounderMappingTest, EmptyPlansMapToEmptyPlansOfTheirKind) {
  auto pot = grounder->map_back(std::make_shared<POTPlan>(env));
  ASSERT_TRUE(std::dynamic_pointer_cast<POTPlan>(pot));
  EXPECT_EQ(pot->size(), 0u);
  auto ttp = grounder->map_back(std::make_shared<TimeTriggeredPlan>(env));
  ASSERT_TRUE(std::dynamic_pointer_cast<TimeTriggeredPlan>(ttp));
  EXPECT_EQ(grounder->map_forward(std::make_shared<TimeTriggeredPlan>(env))->size(), 0u);
}

// Precedences form the chain first < second < third, plus first < third. The second step has delay
// 1/2, duration 2 and the value 7 for n.
TEST_F(GrounderMappingTest, PartialOrderPlansKeepTheirPrecedences) {
  auto plan = std::make_shared<POTPlan>(env);
  auto first = plan->add_step(rational(0), ground("b_0"), {}, nullptr, nullptr);
  auto second =
      plan->add_step(rational(1, 2), ground("a_2"), {number(7)}, rational(2), nullptr, nullptr);
  auto third = plan->add_step(rational(0), ground("b_1"), {}, nullptr, nullptr);
  plan->add_precedence(first, second);
  plan->add_precedence(first, third);
  plan->add_precedence(second, third);

  auto back = std::dynamic_pointer_cast<POTPlan>(grounder->map_back(plan));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 3u);
  std::map<std::string, POTPlan::StepPtr> by_action;
  // The test expects the mapped steps to carry the ids 1, 2 and 3.
  std::set<unsigned long> ids;
  for (const auto& s : back->get_steps()) {
    // Keys separate the two b steps by their argument: a step with three parameters is a and gets
    // the key "a". b_0 maps back to b(o1) and gets the key "bo1", and b_1 gets the key "bo2".
    by_action[s->action->name() + (s->parameters.size() == 3 ? "" : printed(s->parameters[0]))] = s;
    ids.insert(s->id);
  }
  EXPECT_EQ(ids, (std::set<unsigned long>{1, 2, 3}));
  auto new_first = by_action.at("bo1"), new_second = by_action.at("a"),
       new_third = by_action.at("bo2");
  EXPECT_EQ(new_second->parameters, (Parameters{ref(o1), number(7), ref(o2)}));
  EXPECT_EQ(new_second->delay, rational(1, 2));
  EXPECT_EQ(new_second->duration, rational(2));
  // The precedences are carried over to the new steps, so the predecessor sets mirror the ground
  // plan's.
  EXPECT_TRUE(back->get_predecessors(new_first).empty());
  EXPECT_EQ(back->get_predecessors(new_second), POTPlan::StepSet{new_first});
  EXPECT_EQ(back->get_predecessors(new_third), (POTPlan::StepSet{new_first, new_second}));
}

}  // namespace
}  // namespace dravo::testing
