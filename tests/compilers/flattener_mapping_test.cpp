/*
 * Checks how a Flattener maps plans and single actions between a structured problem, whose type T
 * owns fluents and actions, and its flat form. In the flat form, members become `_T_` names that
 * take the object as first argument. The fixture flattens once and keeps original and flat actions
 * and objects for comparison. Mapping back strips that object argument into the step's instance
 * and rewrites post-conditions as member accesses. Mapping forward folds the instance into the
 * parameters and drops post-conditions. Other plan kinds, malformed object arguments and actions
 * unknown forward raise internal errors.
 */
#include <ostream>

#include "compilers/flattener.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"
#include "structured_problem_support.hpp"

namespace dravo::testing {
namespace {

using model::Flattener;

// Type T with fluents g(integer a) and h, actions move(integer x) and stop();
// top-level fluent at(T t), flag, and action wait(T t); objects o and p of T.
class FlattenerMappingTest : public StructuredProblemTest {
 protected:
  FlattenerMappingTest() {
    g = member_fluent(T, {"T"}, "g", integer_type(), {parameter("a", integer_type())});
    h = member_fluent(T, {"T"}, "h", integer_type());
    move = member_action(T, {"T"}, "move", {parameter("x", integer_type())}, {});
    stop = member_action(T, {"T"}, "stop", {}, {});
    at = mf.make_fluent("at", boolean_type(), {}, {parameter("t", T)});
    flag = mf.make_fluent("flag", boolean_type(), {}, {});
    auto t = parameter("t", T);
    wait = mf.make_action("wait", {}, false, {t}, {at_start(apply(at, {ref(t)}))}, {});
    ProblemParts parts;
    parts.types = {T};
    parts.objects = {o, p};
    parts.fluents = {at, flag};
    parts.actions = {wait};
    problem = make_problem(parts);
    flattener = std::make_shared<Flattener>(problem);
    flat = flattener->get_problem();
    flat_move = flat->actions.at("_T_move");
    flat_stop = flat->actions.at("_T_stop");
    flat_wait = flat->actions.at("wait");
    // flat_o and flat_p refer to the flat problem's own objects, which are what the flat actions
    // take as parameters.
    flat_o = ref(flat->instances_by_name.at("o"));
    flat_p = ref(flat->instances_by_name.at("p"));
  }

  std::shared_ptr<TimeTriggeredPlan> flat_plan(
      const std::vector<std::shared_ptr<TimeTriggeredStep>>& steps) {
    auto plan = std::make_shared<TimeTriggeredPlan>(env);
    for (const auto& step : steps) plan->add_step(step);
    return plan;
  }
  // Every step gets duration 1; post_condition and instance default to null.
  std::shared_ptr<TimeTriggeredStep> step(long start,
                                          const std::shared_ptr<model::ActionImpl>& action,
                                          const std::vector<Node*>& parameters,
                                          Node* post_condition = nullptr,
                                          std::shared_ptr<model::InstanceImpl> instance = nullptr) {
    return std::make_shared<TimeTriggeredStep>(rational(start), action, parameters, rational(1),
                                               post_condition, instance);
  }
  // The steps of a time-triggered plan in time order.
  std::vector<std::shared_ptr<TimeTriggeredStep>> steps_of(const Plan& plan) {
    std::vector<std::shared_ptr<TimeTriggeredStep>> all;
    for (const auto& [start, steps] : dynamic_cast<const TimeTriggeredPlan&>(plan).get_steps()) {
      all.insert(all.end(), steps.begin(), steps.end());
    }
    return all;
  }

  std::shared_ptr<model::UserTypeImpl> T = mf.make_user_type("T");
  std::shared_ptr<model::InstanceImpl> o = mf.make_instance("o", T);
  std::shared_ptr<model::InstanceImpl> p = mf.make_instance("p", T);
  std::shared_ptr<model::FluentImpl> g, h, at, flag;
  std::shared_ptr<model::ActionImpl> move, stop, wait, flat_move, flat_stop, flat_wait;
  std::shared_ptr<model::ProblemInstanceImpl> problem, flat;
  std::shared_ptr<Flattener> flattener;
  Node* flat_o;
  Node* flat_p;
};

TEST_F(FlattenerMappingTest, FlatMemberStepsGetTheirObjectAsInstance) {
  // In the flat plan, a member step carries its object as first argument.
  auto back = steps_of(*flattener->map_back(flat_plan({
      step(0, flat_move, {flat_o, integer_constant(4)}),
      step(1, flat_stop, {flat_p}),
      step(2, flat_stop, {}),
  })));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0]->action, move);
  EXPECT_EQ(back[0]->parameters, std::vector<Node*>{integer_constant(4)});
  EXPECT_EQ(back[0]->instance, o);  // the caller's object, not the flat one
  EXPECT_EQ(back[1]->action, stop);
  EXPECT_TRUE(back[1]->parameters.empty());
  EXPECT_EQ(back[1]->instance, p);
  // Without actual parameters there is no object to take.
  EXPECT_EQ(back[2]->action, stop);
  EXPECT_EQ(back[2]->instance, nullptr);
  EXPECT_EQ(back[0]->start_time, rational(0));
  EXPECT_EQ(back[0]->duration, rational(1));
  // Steps built with a duration keep has_duration after mapping back.
  EXPECT_TRUE(back[0]->has_duration);
}

TEST_F(FlattenerMappingTest, TopLevelActionsMapBothWays) {
  ASSERT_NE(flat_wait, wait);  // re-created over the flat type
  auto forward = steps_of(*flattener->map_forward(flat_plan({step(0, wait, {ref(o)})})));
  ASSERT_EQ(forward.size(), 1u);
  EXPECT_EQ(forward[0]->action, flat_wait);
  // The original object o is replaced by the flat problem's object.
  EXPECT_EQ(forward[0]->parameters, std::vector<Node*>{flat_o});

  auto back = steps_of(*flattener->map_back(flat_plan(forward)));
  EXPECT_EQ(back[0]->action, wait);
  EXPECT_EQ(back[0]->parameters, std::vector<Node*>{ref(o)});
  // A top-level action has no owner object, so the instance stays null.
  EXPECT_EQ(back[0]->instance, nullptr);

  // The single-action form gives one tuple, whose second element is the flat action.
  auto instances = flattener->map_forward(nullptr, wait, {ref(o)});
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(std::get<1>(instances[0]), flat_wait);
  auto [instance, action, parameters] = flattener->map_back(nullptr, flat_wait, {flat_o});
  EXPECT_EQ(action, wait);
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(parameters, std::vector<Node*>{ref(o)});
}

TEST_F(FlattenerMappingTest, ForeignActionsPassThroughBackButNotForward) {
  auto foreign = mf.make_action("foreign", {}, false, {parameter("n", integer_type())}, {}, {});
  auto back = steps_of(
      *flattener->map_back(flat_plan({step(0, foreign, {integer_constant(1)}, nullptr, o)})));
  EXPECT_EQ(back[0]->action, foreign);
  EXPECT_EQ(back[0]->parameters, std::vector<Node*>{integer_constant(1)});
  EXPECT_EQ(back[0]->instance, nullptr);  // the input step's instance is not looked at

  // Mapping forward must know the action, whereas mapping back lets strangers through unchanged.
  EXPECT_EQ(error_text([&] { flattener->map_forward(flat_plan({step(0, foreign, {})})); }),
            "InternalError: Found an action that is unknown to the flattener!");
  EXPECT_EQ(error_text([&] { flattener->map_forward(nullptr, foreign, {}); }),
            "InternalError: Found an action that is unknown to the flattener!");
}

TEST_F(FlattenerMappingTest, ObjectArgumentMustBeAnObject) {
  EXPECT_EQ(error_text([&] {
              // The first argument of a flat member action is read as its object, so an integer
              // there is refused.
              flattener->map_back(
                  flat_plan({step(0, flat_move, {integer_constant(1), integer_constant(2)})}));
            }),
            "InternalError: Invalid object parameter for action _T_move");
  // A member step with an integer where its object belongs is refused the same way in the
  // single-action form.
  EXPECT_EQ(error_text([&] { flattener->map_back(nullptr, flat_stop, {integer_constant(1)}); }),
            "InternalError: Invalid object parameter for action _T_stop");
}

TEST_F(FlattenerMappingTest, PostConditionsSpeakOfMembersAgain) {
  // The flat post-condition mixes member fluents under _T_ names, which take the object first,
  // with the top-level at and flag.
  auto flat_g = flat->fluents.at("_T_g");
  auto flat_h = flat->fluents.at("_T_h");
  auto flat_at = flat->fluents.at("at");
  Node* post = ef.make_and({
      ef.make_equals(apply(flat_g, {flat_o, integer_constant(1)}), integer_constant(5)),
      ef.make_equals(apply(flat_h, {flat_p}), integer_constant(2)),
      ef.make_equals(integer_constant(3), integer_constant(3)),
      ef.make_equals(apply(flag, {}), ef.make_boolean_constant(true)),
      ef.make_equals(apply(flat_at, {flat_o}), ef.make_boolean_constant(false)),
  });
  auto back = steps_of(*flattener->map_back(flat_plan({step(0, flat_stop, {flat_o}, post)})));
  Node* expected = ef.make_and({
      ef.make_equals(dot(ref(o), apply(g, {integer_constant(1)})), integer_constant(5)),
      ef.make_equals(dot(ref(p), apply(h, {})), integer_constant(2)),
      ef.make_equals(integer_constant(3), integer_constant(3)),
      ef.make_equals(apply(flag, {}), ef.make_boolean_constant(true)),
      ef.make_equals(apply(at, {ref(o)}), ef.make_boolean_constant(false)),
  });
  // Flat member fluents become a dot access on the original object with the remaining arguments.
  // at gets its original fluent and object back, and terms without fluents are unchanged.
  EXPECT_EQ(back[0]->post_condition, expected);
  EXPECT_EQ(printed(back[0]->post_condition),
            "((o.g(1) == 5) and (p.h == 2) and (3 == 3) and (flag == true) and (at(o) == false))");

  // Forward, post-conditions are dropped.
  auto forward = steps_of(*flattener->map_forward(flat_plan({step(0, stop, {}, post, o)})));
  EXPECT_EQ(forward[0]->post_condition, nullptr);
  EXPECT_EQ(forward[0]->instance, nullptr);
  // The step's instance o becomes the first parameter.
  EXPECT_EQ(forward[0]->parameters, std::vector<Node*>{flat_o});
}

TEST_F(FlattenerMappingTest, StepsOfOneStartTimeKeepTheirOrder) {
  // Steps go in out of time order: the two at time 1 first, then one at 0.
  auto forward = steps_of(*flattener->map_forward(flat_plan({
      step(1, move, {integer_constant(1)}, nullptr, p),
      step(1, stop, {}, nullptr, o),
      step(0, move, {integer_constant(2)}, nullptr, o),
  })));
  ASSERT_EQ(forward.size(), 3u);
  // Output is sorted by start time, and the two steps at time 1 keep the order they were added in.
  EXPECT_EQ(forward[0]->parameters, (std::vector<Node*>{flat_o, integer_constant(2)}));
  EXPECT_EQ(forward[1]->parameters, (std::vector<Node*>{flat_p, integer_constant(1)}));
  EXPECT_EQ(forward[2]->action, flat_stop);
  EXPECT_EQ(forward[1]->start_time, rational(1));

  auto back = steps_of(*flattener->map_back(flat_plan(forward)));
  // Mapping back recovers each object as its step's instance.
  EXPECT_EQ(back[1]->instance, p);
  EXPECT_EQ(back[2]->action, stop);
  EXPECT_EQ(back[2]->instance, o);
}

TEST_F(FlattenerMappingTest, PartialOrderPlansKeepTheirPrecedences) {
  auto plan = std::make_shared<POTPlan>(env);
  auto first = plan->add_step(rational(0), flat_move, {flat_o, integer_constant(1)}, rational(2),
                              nullptr, nullptr);
  // No duration is given here; the mapped step stays without one and keeps its delay of 1.
  auto second = plan->add_step(rational(1), flat_stop, {flat_p}, nullptr, nullptr);
  auto third = plan->add_step(rational(0), flat_wait, {flat_p}, rational(1), nullptr, nullptr);
  plan->add_precedence(first, second);
  plan->add_precedence(third, second);

  auto back = std::dynamic_pointer_cast<POTPlan>(flattener->map_back(plan));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 3u);
  auto steps = back->steps_by_id();
  // The new plan numbers its steps from 1.
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i]->id, i + 1);
  std::shared_ptr<POTStep> new_first, new_second, new_third;
  for (const auto& s : steps) {
    if (s->action == move) new_first = s;
    if (s->action == stop) new_second = s;
    if (s->action == wait) new_third = s;
  }
  ASSERT_TRUE(new_first && new_second && new_third);
  EXPECT_EQ(new_second->instance, p);
  EXPECT_FALSE(new_second->has_duration);
  EXPECT_EQ(new_second->delay, rational(1));
  EXPECT_EQ(new_first->duration, rational(2));
  // Both precedences are rebuilt between the new steps.
  EXPECT_EQ(back->get_predecessors(new_second), (POTPlan::StepSet{new_first, new_third}));
  EXPECT_TRUE(back->get_predecessors(new_first).empty());
  // The plan passed in is untouched.
  EXPECT_EQ(first->action, flat_move);
  EXPECT_EQ(plan->get_predecessors(second).size(), 2u);
}

// A plan kind the flattener does not handle, used to reach its error path.
class OtherPlan : public Plan {
 public:
  using Plan::Plan;
  unsigned long size() const override { return 0; }
  std::string kind() const override { return "other"; }
  std::ostream& print(std::ostream& out) const override { return out; }
};

TEST_F(FlattenerMappingTest, UnknownPlanKinds) {
  EXPECT_EQ(error_text([&] { flattener->map_back(std::make_shared<OtherPlan>(env)); }),
            "InternalError: Unknown plan kind to be converted by flattener");
  // A null plan pointer gives the same error, and so does a null time-triggered plan mapped
  // forward.
  EXPECT_EQ(error_text([&] { flattener->map_back(std::shared_ptr<Plan>()); }),
            "InternalError: Unknown plan kind to be converted by flattener");
  EXPECT_EQ(error_text([&] { flattener->map_forward(std::shared_ptr<TimeTriggeredPlan>()); }),
            "InternalError: Unknown plan kind to be converted by flattener");
}

TEST_F(FlattenerMappingTest, InstanceForwardIsOneUnconditionalTuple) {
  // With an owner object given, the object is folded into the flat action's parameters, and the
  // tuple carries no instance and no condition.
  auto result = flattener->map_forward(o, move, {integer_constant(3)});
  ASSERT_EQ(result.size(), 1u);
  auto [instance, action, parameters, condition] = result[0];
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(action, flat_move);
  EXPECT_EQ(parameters, (std::vector<Node*>{flat_o, integer_constant(3)}));
  EXPECT_EQ(condition, nullptr);
}

}  // namespace
}  // namespace dravo::testing
