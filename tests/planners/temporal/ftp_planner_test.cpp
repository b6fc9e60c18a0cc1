// The forward temporal planner end to end on small PDDL problems: every plan
// is checked by the small checker of plan_checker.hpp and by the validator.

#include "planners/temporal/ftp_planner.hpp"

#include <sstream>

#include "compilers/compilers_test_support.hpp"
#include "planners/temporal/plan_checker.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"
#include "plans/time_triggered_plan.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

using tp::ftp::FtpPlanner;

// Domain text with the given predicates and actions, one problem.
std::string pddl(const std::string& predicates, const std::string& actions,
                 const std::string& init, const std::string& goal) {
  return "(define (domain d) (:requirements :durative-actions :negative-preconditions)"
         " (:predicates " + predicates + ") " + actions + ")"
         " (define (problem p) (:domain d) (:init " + init + ") (:goal (and " + goal + ")))";
}

const std::string kGo =
    "(:durative-action go :parameters () :duration (= ?duration 2)"
    " :condition (at start (open)) :effect (at end (done)))";
const std::string kLightAndFix =
    "(:durative-action light :parameters () :duration (= ?duration 10)"
    " :condition (at start (not (lit))) :effect (and (at start (lit)) (at end (not (lit)))))"
    " (:durative-action fix :parameters () :duration (= ?duration 3)"
    " :condition (and (at start (lit)) (over all (lit))) :effect (at end (fixed)))";

class FtpPlannerTest : public ::testing::Test {
 protected:
  FtpPlannerTest() { env.configuration.set_value("ftp-heuristic", StringList{"blind"}); }
  using StringList = std::vector<std::string>;

  std::shared_ptr<model::ProblemInstanceImpl> read(const std::string& text) {
    std::istringstream in(text);
    PddlParser reader(env);
    return reader.parse(in);
  }
  // The plan's text after both checks; "no plan" when there is none.
  std::string plan_for(const std::string& text) { return plan_in(env, text); }

  static std::string plan_in(Environment& env, const std::string& text) {
    std::istringstream in(text);
    PddlParser reader(env);
    auto problem = reader.parse(in);
    FtpPlanner planner(env, problem, {});
    auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve());
    if (!plan) return "no plan";
    expect_valid(env, problem, plan);
    return text_of(*plan);
  }
  static void expect_valid(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
                           const std::shared_ptr<TimeTriggeredPlan>& plan) {
    PlanChecker checker(env, *problem, rational(1, 100));
    EXPECT_EQ(checker.check(*plan), "") << text_of(*plan);
    TTValidator validator(env, problem);
    auto verdict = validator.validate(plan);
    EXPECT_TRUE(verdict.valid) << verdict.violation << "\n" << text_of(*plan);
  }

  Environment env;
};

TEST_F(FtpPlannerTest, StartsEpsilonAfterTheTimedLiteralItNeeds) {
  EXPECT_EQ(plan_for(pddl("(open) (done)", kGo, "(at 5 (open))", "(done)")),
            "5.01: action_go() [2]\n");
}

TEST_F(FtpPlannerTest, NothingToDoIsAnEmptyPlan) {
  LogCapture log(3);
  EXPECT_EQ(plan_for(pddl("(open) (done)", kGo, "", "")), "");
  auto at = log.text().find("Start FTP");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(log.text().find("Final depth: 0, Open size: 0, States expanded: 1", at),
            std::string::npos);
}

TEST_F(FtpPlannerTest, AnInapplicableStartLeavesNoPlan) {
  EXPECT_EQ(plan_for(pddl("(open) (done)", kGo, "", "(done)")), "no plan");
}

TEST_F(FtpPlannerTest, TheReplayFollowsTheAppliedEvents) {
  std::string a =
      "(:durative-action a :parameters () :duration (= ?duration 2)"
      " :condition (at start (q)) :effect (at end (p)))";
  std::string text = pddl("(p) (q)", a, "(q) (at 3 (not (q))) (at 10 (not (p)))", "(p)");
  auto problem = read(text);
  FtpPlanner planner(env, problem, {});
  auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve());
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->get_steps().size(), 1u);
  EXPECT_LT(plan->get_steps().begin()->first, rational(3));
  // The goal holds at the plan's end, before the literal at 10. The validator
  // applies that literal before it checks the goals, so only the checker here.
  PlanChecker checker(env, *problem, rational(1, 100));
  EXPECT_EQ(checker.check(*plan), "") << text_of(*plan);
}

TEST_F(FtpPlannerTest, PlansUnderEachSearchOption) {
  std::string text = pddl("(lit) (fixed)", kLightAndFix, "", "(fixed)");
  struct Case {
    const char* option;
    long diamond;
  };
  for (const auto& [option, diamond] : std::vector<Case>{{"", -1},
                                                         {"simultaneity", -1},
                                                         {"ftp-deordering", -1},
                                                         {"ftp-deordering-plan", -1},
                                                         {"weak-equality", -1},
                                                         {"", 0}}) {
    Environment fresh;
    fresh.configuration.set_value("ftp-heuristic", StringList{"blind"});
    if (*option) fresh.configuration.set_value(option, true);
    fresh.configuration.set_value("ftp-diamond", diamond);
    std::istringstream in(text);
    PddlParser reader(fresh);
    auto problem = reader.parse(in);
    FtpPlanner planner(fresh, problem, {});
    auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve());
    ASSERT_TRUE(plan) << option << " " << diamond;
    expect_valid(fresh, problem, plan);
    // Blind search takes the first event order it meets: the repair may end
    // with the light, but starts while it burns.
    ASSERT_EQ(plan->get_steps().size(), 2u) << option;
    EXPECT_EQ(plan->get_steps().begin()->first, rational(0)) << option;
    EXPECT_LE(plan->get_steps().rbegin()->first, rational(7)) << option;
    if (*option) {
      EXPECT_TRUE(fresh.configuration.get_boolean_value(option));
    }
    EXPECT_FALSE(fresh.configuration.get_boolean_value(
        std::string(option) == "ftp-deordering" ? "simultaneity" : "ftp-deordering"));
  }
}

}  // namespace
}  // namespace dravo::testing
