/*
 * Tests partial-order plans through the C interface: creating a plan, adding steps, reading a
 * step's parts, walking the steps and predecessors, and printing. PlanTest supplies env_, load_,
 * done_, pkg1_ and the helpers add_load, object, object_named, walk, take and keep. Steps are
 * numbered from 1 in order of addition. Precedences are added by unwrapping the handles with
 * api/handles.hpp and calling the library plan directly. Failure cases check for a null repr, -1
 * or a null string together with the deref message.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "plan_test_support.hpp"
#include "plans/pot_plan.hpp"

namespace {

class PartialOrderPlans : public dravo::api::testing::PlanTest {
 protected:
  // The ids of a walk's steps, as a set: the walk follows no particular order.
  std::set<long> ids(dravo_potplan_step_iter iter) {
    std::set<long> result;
    // walk drains the kept iterator through dravo_potplan_step_iter_next, and each step's id goes
    // into the set.
    for (dravo_potplan_step step : walk(keep(iter), dravo_potplan_step_iter_next)) {
      result.insert(dravo_potplan_step_get_id(step));
    }
    return result;
  }

  // Precedences come only from the planners; tests add them in the library.
  static void add_precedence(dravo_potplan plan, dravo_potplan_step before,
                             dravo_potplan_step after) {
    // to_potplan and to_potplan_step unwrap the C handles into the library's plan and step.
    dravo::api::to_potplan(plan)->add_precedence(dravo::api::to_potplan_step(before),
                                                 dravo::api::to_potplan_step(after));
  }
};

TEST_F(PartialOrderPlans, NewPlanIsEmpty) {
  dravo_potplan plan = keep(dravo_potplan_new(env_));
  ASSERT_EQ(dravo_potplan_is_error(plan), 0);
  EXPECT_EQ(dravo_potplan_get_size(plan), 0);
  // An empty plan prints only its two headers, each followed by a newline.
  EXPECT_EQ(take(dravo_potplan_get_string(plan)), "Steps to execute:\nSubject to:\n");
  EXPECT_EQ(ids(dravo_potplan_get_steps(plan)), std::set<long>{});
  EXPECT_EQ(message(), "<none>");
}

TEST_F(PartialOrderPlans, StepsAreNumberedInOrderOfAddition) {
  dravo_potplan plan = keep(dravo_potplan_new(env_));
  dravo_potplan_step first = add_load(plan, "0");
  // add_load takes a delay and an optional duration. The first step, with delay 0 and the default
  // duration, prints with no delay and "duration 5/2"; the second prints both values.
  dravo_potplan_step second = add_load(plan, "3/2", "1");
  EXPECT_EQ(dravo_potplan_step_get_id(first), 1);
  EXPECT_EQ(dravo_potplan_step_get_id(second), 2);
  EXPECT_EQ(dravo_potplan_get_size(plan), 2);
  EXPECT_EQ(ids(dravo_potplan_get_steps(plan)), (std::set<long>{1, 2}));
  // Steps with no precedence between them have no predecessors.
  EXPECT_EQ(ids(dravo_potplan_get_predecessors(plan, first)), std::set<long>{});
  EXPECT_EQ(ids(dravo_potplan_get_predecessors(plan, second)), std::set<long>{});
  EXPECT_EQ(take(dravo_potplan_get_string(plan)),
            "Steps to execute:\n"
            " 1) load(truck1, pkg1) with duration 5/2\n"
            " 2) load(truck1, pkg1) with delay 3/2 with duration 1\n"
            "Subject to:\n");
  EXPECT_EQ(message(), "<none>");
}

TEST_F(PartialOrderPlans, StepParts) {
  dravo_potplan plan = keep(dravo_potplan_new(env_));
  dravo_potplan_step step = add_load(plan, "-4/6", "7");
  // The delay is reduced: -4/6 is read back as -2/3.
  EXPECT_EQ(take(dravo_potplan_step_get_delay_time(step)), "-2/3");
  EXPECT_EQ(take(dravo_potplan_step_get_duration(step)), "7");
  EXPECT_EQ(dravo_action_equality(keep(dravo_potplan_step_get_action(step)), load_), 1);
  ASSERT_EQ(dravo_potplan_step_get_num_parameters(step), 2);
  // Parameter 1 is pkg1; its repr equals that of object(pkg1_).
  EXPECT_EQ(dravo_potplan_step_get_parameter(step, 1).repr, object(pkg1_).repr);
  EXPECT_EQ(dravo_potplan_step_get_post_condition(step).repr, done_.repr);
  // A step without an instance still returns a handle that dravo_instance_is_error does not flag,
  // yet hashing it gives 0xffffffff and the deref message.
  dravo_instance none = keep(dravo_potplan_step_get_instance(step));
  EXPECT_EQ(dravo_instance_is_error(none), 0);
  EXPECT_EQ(message(), "<none>");
  EXPECT_EQ(dravo_instance_get_hash(none), 0xffffffffu);
  EXPECT_EQ(message(), deref);

  dravo_reset_error_message();
  EXPECT_EQ(dravo_potplan_step_get_parameter(step, 7).repr, nullptr);
  // An out-of-range index gives a null repr and passes the std::vector::at range message through.
  EXPECT_EQ(message(), "vector::_M_range_check: __n (which is 7) >= this->size() (which is 2)");
}

TEST_F(PartialOrderPlans, ObjectActionStep) {
  dravo_potplan plan = keep(dravo_potplan_new(env_));
  dravo_instance robot = object_named("r1");
  dravo_expr lab = object(object_named("lab"));
  // The robot becomes the step's instance and lab its one parameter, so the step prints as
  // r1.load(lab); the zero delay is left out.
  dravo_potplan_step step =
      keep(dravo_potplan_add_step_object_action(plan, "0", load_, &lab, 1, "2", done_, robot));
  EXPECT_EQ(dravo_potplan_step_get_id(step), 1);
  EXPECT_EQ(dravo_instance_equality(keep(dravo_potplan_step_get_instance(step)), robot), 1);
  EXPECT_EQ(take(dravo_potplan_get_string(plan)),
            "Steps to execute:\n 1) r1.load(lab) with duration 2\nSubject to:\n");
}

// The plan is read after the parameters and before the rest; a failed step
// is not added.
TEST_F(PartialOrderPlans, BadArgumentsAddNothing) {
  dravo_potplan plan = keep(dravo_potplan_new(env_));
  dravo_expr bad_parameters[] = {dravo_expr{}};
  EXPECT_EQ(
      dravo_potplan_add_step(dravo_potplan{}, "0.5", load_, bad_parameters, 1, "1", done_).repr,
      nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_potplan_add_step(dravo_potplan{}, "0.5", load_, nullptr, 0, "1", done_).repr,
            nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  // add_load with delay "0.5", and below with duration "x", returns a null repr and sets a
  // message.
  EXPECT_EQ(add_load(plan, "0.5").repr, nullptr);
  EXPECT_NE(message(), "<none>");
  EXPECT_EQ(add_load(plan, "1", "x").repr, nullptr);
  EXPECT_EQ(dravo_potplan_add_step_object_action(plan, "0", load_, nullptr, 0, "1", done_,
                                                 dravo_instance{})
                .repr,
            nullptr);
  // None of the failed calls added a step or used up an id: the plan is still empty, and the next
  // good step gets id 1.
  EXPECT_EQ(dravo_potplan_get_size(plan), 0);
  EXPECT_EQ(dravo_potplan_step_get_id(add_load(plan, "0")), 1);
}

TEST_F(PartialOrderPlans, PredecessorsOfAStepOfAnotherPlanFail) {
  dravo_potplan plan = keep(dravo_potplan_new(env_));
  dravo_potplan other = keep(dravo_potplan_new(env_));
  add_load(plan, "0");
  dravo_potplan_step stranger = add_load(other, "0");
  // Asking for the predecessors of a step from another plan returns a null repr with the
  // non-existing-step message.
  EXPECT_EQ(dravo_potplan_get_predecessors(plan, stranger).repr, nullptr);
  EXPECT_EQ(message(), "InternalError: Trying to access precedences of a non-existing step!");
}

TEST_F(PartialOrderPlans, PredecessorsAreTheStepsOrderedBefore) {
  dravo_potplan plan = keep(dravo_potplan_new(env_));
  dravo_potplan_step a = add_load(plan, "0");
  dravo_potplan_step b = add_load(plan, "0");
  dravo_potplan_step c = add_load(plan, "0");
  add_precedence(plan, a, c);
  add_precedence(plan, b, c);
  // With a and b both before c, c's predecessors are ids 1 and 2. The printout lists them as "3 >
  // 1, 2" under "Subject to:".
  EXPECT_EQ(ids(dravo_potplan_get_predecessors(plan, c)), (std::set<long>{1, 2}));
  EXPECT_EQ(ids(dravo_potplan_get_predecessors(plan, a)), std::set<long>{});
  EXPECT_NE(take(dravo_potplan_get_string(plan)).find("Subject to:\n 3 > 1, 2\n"),
            std::string::npos);
}

TEST_F(PartialOrderPlans, ErrorObjectsAreRefused) {
  // An error environment yields no plan.
  EXPECT_EQ(dravo_potplan_new(dravo_env{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_potplan_step_get_id(dravo_potplan_step{}), -1);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  dravo_potplan plan = keep(dravo_potplan_new(env_));
  EXPECT_EQ(dravo_potplan_get_predecessors(plan, dravo_potplan_step{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
  EXPECT_EQ(dravo_potplan_get_size(dravo_potplan{}), -1);
  EXPECT_EQ(dravo_potplan_get_string(dravo_potplan{}), nullptr);
  EXPECT_EQ(dravo_potplan_step_get_delay_time(dravo_potplan_step{}), nullptr);
  EXPECT_EQ(dravo_potplan_step_iter_next(dravo_potplan_step_iter{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
}

// Both walks hold the plan; steps added during a walk cannot invalidate it.
TEST_F(PartialOrderPlans, WalksAreSafeAfterThePlanHandleGoes) {
  // Not kept, so the plan handle can be destroyed below while the two iterators are still in use.
  dravo_potplan plan = dravo_potplan_new(env_);
  dravo_potplan_step first = add_load(plan, "0");
  dravo_potplan_step second = add_load(plan, "0");
  add_precedence(plan, first, second);
  dravo_potplan_step_iter steps = dravo_potplan_get_steps(plan);
  dravo_potplan_step_iter before = dravo_potplan_get_predecessors(plan, second);
  // One of the two steps is taken before more are added.
  keep(dravo_potplan_step_iter_next(steps));
  for (int i = 0; i < 100; ++i) add_load(plan, "1");  // rehashes the step set
  dravo_potplan_destroy(plan);
  // Only 1 step remains, though 100 were added: 2 steps existed when the walk was made and one was
  // already taken. The walk therefore does not reach the added steps, and it still works after the
  // plan handle is gone.
  EXPECT_EQ(ids(steps).size(), 1u);
  EXPECT_EQ(ids(before), std::set<long>{1});
}

}  // namespace
