#include <gtest/gtest.h>

#include <string>

#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "plan_test_support.hpp"
#include "plans/pot_plan.hpp"
#include "support/scratch_folder.hpp"
#include "unreadable_paths.hpp"

namespace {

class PlanFilesAndConversions : public dravo::api::testing::PlanTest {
 protected:
  // Returns what the scratch folder's write gives, which the tests then pass on as the path of the
  // file to parse.
  std::string write(const std::string& name, const std::string& text) {
    return directory_.write(name, text);
  }

  const dravo::testing::ScratchFolder directory_;
};

TEST_F(PlanFilesAndConversions, PlanTextReadsBackToTheSamePlan) {
  dravo_ttplan plan = keep(dravo_ttplan_new(env_));
  dravo_ttplan_add_step(plan, load_step("0"));
  dravo_ttplan_add_step(plan, load_step("3/4", "1"));
  const std::string text = take(dravo_ttplan_get_string(plan));
  // Both steps print with decimal times and durations: the start 3/4 becomes 0.75, and the default
  // duration 5/2 becomes 2.5.
  EXPECT_EQ(text, "0: load(truck1, pkg1) [2.5]\n0.75: load(truck1, pkg1) [1]\n");

  dravo_ttplan read = keep(dravo_parse_ttplan(problem_, write("plan.txt", text).c_str()));
  ASSERT_EQ(message(), "<none>");
  EXPECT_EQ(dravo_ttplan_get_size(read), 2);
  // Printing the parsed plan gives back the same text, so printing and parsing round-trip.
  EXPECT_EQ(take(dravo_ttplan_get_string(read)), text);
  auto steps = walk(keep(dravo_ttplan_get_steps(read)), dravo_ttplan_step_iter_next);
  ASSERT_EQ(steps.size(), 2u);
  // The file held 0.75, but the start time reads back as the fraction 3/4.
  EXPECT_EQ(take(dravo_ttplan_step_get_start_time(steps[1])), "3/4");
  EXPECT_EQ(dravo_action_equality(keep(dravo_ttplan_step_get_action(steps[1])), load_), 1);
  // Comparing repr pointers checks that the parsed parameter is the very node object(truck1_)
  // gives, not only an equal one.
  EXPECT_EQ(dravo_ttplan_step_get_parameter(steps[1], 0).repr, object(truck1_).repr);
}

TEST_F(PlanFilesAndConversions, ObjectActionsAreReadFromTheirType) {
  // The line starting with ';' and the blank line produce no steps, and "r1.go(lab)" names an
  // instance before the dot.
  const std::string path = write("robot.txt", "; the robot goes\n\n1/2: r1.go(lab) [2]\n");
  dravo_ttplan read = keep(dravo_parse_ttplan(problem_, path.c_str()));
  ASSERT_EQ(message(), "<none>");
  auto steps = walk(keep(dravo_ttplan_get_steps(read)), dravo_ttplan_step_iter_next);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(
      dravo_instance_equality(keep(dravo_ttplan_step_get_instance(steps[0])), object_named("r1")),
      1);
  EXPECT_STREQ(dravo_action_get_name(keep(dravo_ttplan_step_get_action(steps[0]))), "go");
}

TEST_F(PlanFilesAndConversions, UnreadableFilesFail) {
  const std::string missing = (directory_ / "missing.txt").string();
  EXPECT_EQ(dravo_parse_ttplan(problem_, missing.c_str()).repr, nullptr);
  EXPECT_EQ(message(), "File '" + missing + "' does not exist!");

  // A directory opens but cannot be read: no empty plan.
  dravo_reset_error_message();
  EXPECT_EQ(dravo_parse_ttplan(problem_, directory_.path().c_str()).repr, nullptr);
  EXPECT_EQ(message(), "ParserError: Could not read the plan text at line 1");

  dravo_reset_error_message();
  EXPECT_EQ(dravo_parse_ttplan(dravo_problem{}, missing.c_str()).repr, nullptr);
  EXPECT_EQ(message(), deref);

  // Any other path that does not open: the system's reason.
  const auto folder = dravo::api::testing::folder_nobody_reaches();
  if (!folder) GTEST_SKIP() << dravo::api::testing::kNobodyCannotEnter;
  for (const auto& unreadable : dravo::api::testing::make_unreadable_paths(folder->path())) {
    // The lambda turns an unexpected success into "<read>", destroying the plan first, so a wrong
    // result shows up in the comparison.
    EXPECT_EQ(dravo::api::testing::read_unprivileged([&] {
                dravo_ttplan plan = dravo_parse_ttplan(problem_, unreadable.path.c_str());
                if (plan.repr != nullptr) {
                  dravo_ttplan_destroy(plan);
                  return std::string("<read>");
                }
                return message();
              }),
              "File '" + unreadable.path + "' cannot be read (" + unreadable.reason + ")");
  }
}

TEST_F(PlanFilesAndConversions, ReaderErrorsNameTheLine) {
  const std::string path =
      write("bad.txt", "0: load(truck1, pkg1) [1]\n1: unload(truck1, pkg1) [1]\n");
  EXPECT_EQ(dravo_parse_ttplan(problem_, path.c_str()).repr, nullptr);
  EXPECT_EQ(message(), "ParserError: Action not found at line 2");
}

TEST_F(PlanFilesAndConversions, EmptyFileIsAnEmptyPlan) {
  dravo_ttplan read = keep(dravo_parse_ttplan(problem_, write("empty.txt", "").c_str()));
  EXPECT_EQ(message(), "<none>");
  EXPECT_EQ(dravo_ttplan_get_size(read), 0);
}

TEST_F(PlanFilesAndConversions, TimeTriggeredToPartialOrderAndBack) {
  dravo_ttplan plan = keep(dravo_ttplan_new(env_));
  dravo_ttplan_add_step(plan, load_step("2", "1"));
  dravo_ttplan_add_step(plan, load_step("1/2"));

  dravo_potplan partial = keep(dravo_potplan_from_ttplan(plan));
  ASSERT_EQ(message(), "<none>");
  EXPECT_EQ(dravo_potplan_get_size(partial), 2);
  // Steps are listed by start, so the one at 1/2 comes first although it was added second, and
  // each start time becomes its delay. Nothing follows "Subject to:" because the plan has no
  // precedences.
  EXPECT_EQ(take(dravo_potplan_get_string(partial)),
            "Steps to execute:\n"
            " 1) load(truck1, pkg1) with delay 1/2 with duration 5/2\n"
            " 2) load(truck1, pkg1) with delay 2 with duration 1\n"
            "Subject to:\n");

  dravo_ttplan again = keep(dravo_ttplan_from_potplan(partial));
  EXPECT_EQ(take(dravo_ttplan_get_string(again)), take(dravo_ttplan_get_string(plan)));
  EXPECT_EQ(dravo_ttplan_get_size(plan), 2);  // the source is unchanged
}

TEST_F(PlanFilesAndConversions, SchedulingWaitsForPredecessors) {
  dravo_env_set_boolean_option(env_, "rational-precision", 1);
  dravo_potplan plan = keep(dravo_potplan_new(env_));
  dravo_potplan_step first = add_load(plan, "1", "2");
  dravo_potplan_step second = add_load(plan, "1/2", "1");
  // Adds the ordering through the internal plan object that the handles convert to.
  dravo::api::to_potplan(plan)->add_precedence(dravo::api::to_potplan_step(first),
                                               dravo::api::to_potplan_step(second));
  // The first step starts at its delay 1 and lasts 2, so it ends at 3. Adding 1/100 gives 301/100,
  // and the second step's delay 1/2 gives 351/100.
  dravo_ttplan scheduled = keep(dravo_ttplan_from_potplan(plan));
  // The second starts epsilon (1/100) after the first ends, plus its delay.
  EXPECT_EQ(take(dravo_ttplan_get_string(scheduled)),
            "1: load(truck1, pkg1) [2]\n351/100: load(truck1, pkg1) [1]\n");

  // The reverse precedence closes a cycle, so scheduling fails with a null plan and a recorded
  // error.
  dravo::api::to_potplan(plan)->add_precedence(dravo::api::to_potplan_step(second),
                                               dravo::api::to_potplan_step(first));
  EXPECT_EQ(dravo_ttplan_from_potplan(plan).repr, nullptr);
  EXPECT_NE(message(), "<none>");
}

// Default-constructed handles are error objects, and both conversions refuse them with the deref
// message.
TEST_F(PlanFilesAndConversions, ErrorObjectsAreRefused) {
  EXPECT_EQ(dravo_potplan_from_ttplan(dravo_ttplan{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_ttplan_from_potplan(dravo_potplan{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
}

}  // namespace
