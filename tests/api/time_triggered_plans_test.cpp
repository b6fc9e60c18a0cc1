#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dravo/api/dravo.h"
#include "plan_test_support.hpp"

namespace {

using TimeTriggeredPlans = dravo::api::testing::PlanTest;

TEST_F(TimeTriggeredPlans, NewPlanIsEmpty) {
  dravo_ttplan plan = keep(dravo_ttplan_new(env_));
  ASSERT_EQ(dravo_ttplan_is_error(plan), 0);
  EXPECT_EQ(dravo_ttplan_get_size(plan), 0);
  EXPECT_EQ(take(dravo_ttplan_get_string(plan)), "");
  dravo_ttplan_step_iter steps = keep(dravo_ttplan_get_steps(plan));
  EXPECT_EQ(dravo_ttplan_step_iter_next(steps).repr, nullptr);
  EXPECT_EQ(dravo_ttplan_step_iter_next(steps).repr, nullptr);
  EXPECT_EQ(message(), "<none>");
}

TEST_F(TimeTriggeredPlans, OneStepPrintsAndReadsBack) {
  dravo_ttplan plan = keep(dravo_ttplan_new(env_));
  dravo_ttplan_step step = load_step("0");
  EXPECT_EQ(dravo_ttplan_add_step(plan, step), 0);
  EXPECT_EQ(dravo_ttplan_get_size(plan), 1);
  EXPECT_EQ(take(dravo_ttplan_get_string(plan)), "0: load(truck1, pkg1) [2.5]\n");

  EXPECT_EQ(take(dravo_ttplan_step_get_start_time(step)), "0");
  EXPECT_EQ(take(dravo_ttplan_step_get_duration(step)), "5/2");
  EXPECT_EQ(dravo_action_equality(keep(dravo_ttplan_step_get_action(step)), load_), 1);
  ASSERT_EQ(dravo_ttplan_step_get_num_parameters(step), 2);
  EXPECT_EQ(dravo_ttplan_step_get_parameter(step, 0).repr, object(truck1_).repr);
  EXPECT_EQ(dravo_ttplan_step_get_parameter(step, 1).repr, object(pkg1_).repr);
  EXPECT_EQ(dravo_ttplan_step_get_post_condition(step).repr, done_.repr);
  EXPECT_EQ(message(), "<none>");
}

TEST_F(TimeTriggeredPlans, ExactTimesPrintExactly) {
  EXPECT_EQ(dravo_env_set_boolean_option(env_, "rational-precision", 1), 0);
  dravo_ttplan plan = keep(dravo_ttplan_new(env_));
  dravo_ttplan_add_step(plan, load_step("1/3", "5/2"));
  EXPECT_EQ(take(dravo_ttplan_get_string(plan)), "1/3: load(truck1, pkg1) [5/2]\n");
}

TEST_F(TimeTriggeredPlans, ParameterBeyondTheLastFails) {
  dravo_ttplan_step step = load_step("0");
  EXPECT_EQ(dravo_ttplan_step_get_parameter(step, 2).repr, nullptr);
  EXPECT_EQ(message(), "vector::_M_range_check: __n (which is 2) >= this->size() (which is 2)");
}

TEST_F(TimeTriggeredPlans, StepsComeByStartTimeThenInOrderOfAddition) {
  dravo_ttplan plan = keep(dravo_ttplan_new(env_));
  // Durations tell the steps apart.
  for (const auto& [start, duration] : std::vector<std::pair<const char*, const char*>>{
           {"2", "1"}, {"1", "2"}, {"1/2", "3"}, {"1", "4"}}) {
    ASSERT_EQ(dravo_ttplan_add_step(plan, load_step(start, duration)), 0);
  }
  EXPECT_EQ(dravo_ttplan_get_size(plan), 4);
  std::string order;
  for (dravo_ttplan_step step :
       walk(keep(dravo_ttplan_get_steps(plan)), dravo_ttplan_step_iter_next)) {
    order += take(dravo_ttplan_step_get_start_time(step)) + "@" +
             take(dravo_ttplan_step_get_duration(step)) + " ";
  }
  EXPECT_EQ(order, "1/2@3 1@2 1@4 2@1 ");
  EXPECT_EQ(message(), "<none>");
}

TEST_F(TimeTriggeredPlans, StepAddedTwiceCountsTwice) {
  dravo_ttplan plan = keep(dravo_ttplan_new(env_));
  dravo_ttplan_step step = load_step("1");
  dravo_ttplan_add_step(plan, step);
  dravo_ttplan_add_step(plan, step);
  EXPECT_EQ(dravo_ttplan_get_size(plan), 2);
  EXPECT_EQ(walk(keep(dravo_ttplan_get_steps(plan)), dravo_ttplan_step_iter_next).size(), 2u);
}

TEST_F(TimeTriggeredPlans, StartTimesAreReducedRationals) {
  for (const auto& [given, read] : std::vector<std::pair<const char*, const char*>>{
           {"7/2", "7/2"}, {"4/2", "2"}, {"-2/4", "-1/2"}, {"3", "3"}, {"-0", "0"}}) {
    EXPECT_EQ(take(dravo_ttplan_step_get_start_time(load_step(given))), read) << given;
  }
}

TEST_F(TimeTriggeredPlans, BadTimesFail) {
  for (const char* bad : {"0.5", "1/0", "two", "1/2/3"}) {
    dravo_reset_error_message();
    EXPECT_EQ(load_step(bad).repr, nullptr) << bad;
    EXPECT_NE(message(), "<none>") << bad;
    dravo_reset_error_message();
    EXPECT_EQ(load_step("0", bad).repr, nullptr) << bad;
    EXPECT_NE(message(), "<none>") << bad;
  }
  dravo_reset_error_message();
  EXPECT_EQ(load_step("0.5").repr, nullptr);
  EXPECT_EQ(message(), "Could not parse the string \"0.5\" as a valid rational number.");
  EXPECT_EQ(load_step(nullptr).repr, nullptr);
  EXPECT_EQ(message(), "basic_string::_M_construct null not valid");
}

// Arguments are read in one order: parameters, post-condition, duration,
// action, start time; the first bad one is reported.
TEST_F(TimeTriggeredPlans, FirstBadArgumentIsReported) {
  dravo_expr bad_parameters[] = {object(truck1_), dravo_expr{}};
  EXPECT_EQ(
      dravo_ttplan_step_new("0.5", dravo_action{}, bad_parameters, 2, "0.5", dravo_expr{}).repr,
      nullptr);
  EXPECT_EQ(message(), deref);

  dravo_reset_error_message();
  dravo_expr parameters[] = {object(truck1_), object(pkg1_)};
  // A parameter past the count is not read.
  EXPECT_NE(keep(dravo_ttplan_step_new("0", load_, bad_parameters, 1, "1", done_)).repr, nullptr);
  EXPECT_EQ(dravo_ttplan_step_new("0", load_, parameters, 2, "1", dravo_expr{}).repr, nullptr);
  EXPECT_EQ(message(), deref);

  dravo_reset_error_message();
  EXPECT_EQ(dravo_ttplan_step_new(nullptr, dravo_action{}, parameters, 2, "1", done_).repr,
            nullptr);
  EXPECT_EQ(message(), deref);
}

TEST_F(TimeTriggeredPlans, ObjectActionStepKeepsItsObject) {
  dravo_instance robot = object_named("r1");
  dravo_expr lab = object(object_named("lab"));
  dravo_ttplan_step step =
      keep(dravo_ttplan_step_new_object_action("3", load_, &lab, 1, "2", done_, robot));
  ASSERT_NE(step.repr, nullptr);
  EXPECT_EQ(dravo_instance_equality(keep(dravo_ttplan_step_get_instance(step)), robot), 1);

  dravo_ttplan plan = keep(dravo_ttplan_new(env_));
  dravo_ttplan_add_step(plan, step);
  EXPECT_EQ(take(dravo_ttplan_get_string(plan)), "3: r1.load(lab) [2]\n");

  EXPECT_EQ(
      dravo_ttplan_step_new_object_action("3", load_, &lab, 1, "2", done_, dravo_instance{}).repr,
      nullptr);
  EXPECT_EQ(message(), deref);
}

TEST_F(TimeTriggeredPlans, PlainActionStepHoldsNoObject) {
  dravo_instance none = keep(dravo_ttplan_step_get_instance(load_step("0")));
  EXPECT_EQ(dravo_instance_is_error(none), 0);
  EXPECT_EQ(message(), "<none>");
  EXPECT_EQ(dravo_instance_get_name(none), nullptr);
  EXPECT_EQ(message(), deref);
}

TEST_F(TimeTriggeredPlans, ErrorObjectsAreRefused) {
  dravo_ttplan no_plan{};
  dravo_ttplan_step no_step{};
  EXPECT_EQ(dravo_ttplan_new(dravo_env{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_ttplan_add_step(no_plan, load_step("0")), -1);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_ttplan_add_step(keep(dravo_ttplan_new(env_)), no_step), -1);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_ttplan_get_size(no_plan), -1);
  EXPECT_EQ(dravo_ttplan_get_string(no_plan), nullptr);
  EXPECT_EQ(dravo_ttplan_get_steps(no_plan).repr, nullptr);
  EXPECT_EQ(dravo_ttplan_step_iter_next(dravo_ttplan_step_iter{}).repr, nullptr);
  EXPECT_EQ(dravo_ttplan_step_get_start_time(no_step), nullptr);
  EXPECT_EQ(dravo_ttplan_step_get_num_parameters(no_step), -1);
  EXPECT_EQ(dravo_ttplan_step_get_post_condition(no_step).repr, nullptr);
  EXPECT_EQ(message(), deref);
}

// The walk holds the plan: releasing every other handle of it first is safe.
TEST_F(TimeTriggeredPlans, WalkOutlivesThePlanHandle) {
  dravo_ttplan plan = dravo_ttplan_new(env_);
  dravo_ttplan_add_step(plan, load_step("2"));
  dravo_ttplan_add_step(plan, load_step("1"));
  dravo_ttplan_step_iter steps = keep(dravo_ttplan_get_steps(plan));
  dravo_ttplan_destroy(plan);
  std::string order;
  for (dravo_ttplan_step step : walk(steps, dravo_ttplan_step_iter_next)) {
    order += take(dravo_ttplan_step_get_start_time(step)) + " ";
  }
  EXPECT_EQ(order, "1 2 ");
}

// Steps added to the walked plan, also to the list under way, leave the
// cursor valid.
TEST_F(TimeTriggeredPlans, GrowingThePlanDuringAWalkIsSafe) {
  dravo_ttplan plan = keep(dravo_ttplan_new(env_));
  dravo_ttplan_add_step(plan, load_step("1"));
  dravo_ttplan_step_iter steps = keep(dravo_ttplan_get_steps(plan));
  keep(dravo_ttplan_step_iter_next(steps));
  for (int i = 0; i < 64; ++i) dravo_ttplan_add_step(plan, load_step("1"));
  EXPECT_EQ(walk(steps, dravo_ttplan_step_iter_next).size(), 64u);
}

}  // namespace
