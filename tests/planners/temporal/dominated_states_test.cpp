// The tree search by PDDL 2.1's own rules skips a state that one it expanded
// dominates: the same values and frontier, and a network that bounds the
// frontier's points no more tightly. A chain that no plan fits before a
// deadline at a large plan-epsilon runs out after a few hundred states, and
// plans that only PDDL 2.1's rules allow are still found.

#include <gtest/gtest.h>

#include <string>

#include "core/plan_epsilon.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "planners/temporal/frontier_distances.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "planners/temporal/plan_checker.hpp"
#include "plans/time_triggered_plan.hpp"
#include "support/dravo_test_support.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

using tp::ftp::FrontierDistances;
using tp::ftp::FtpPlanner;
using tp::ftp::RowSearch;

const std::string kPlanning = std::string(DRAVO_FIXTURES_DIR) + "/planning/";

// The number after `key` in the last line of the log that holds it, -1 without one.
long logged(const std::string& log, const std::string& key) {
  auto at = log.rfind(key);
  return at == std::string::npos ? -1 : std::stol(log.substr(at + key.size()));
}

struct Outcome {
  bool planned = false;
  long expanded = -1;
  long skipped = 0;
};

// Plans the PDDL files in `folder` with `options` set and plan-epsilon
// `epsilon`; a plan is checked by the happenings checker at that
// plan-epsilon and by the validator by PDDL 2.1's rules.
Outcome plan_folder(const std::string& folder, const std::string& problem_file,
                    const std::string& epsilon, const std::vector<const char*>& options = {}) {
  Environment env;
  env.configuration.set_value("plan-epsilon", epsilon);
  for (const char* option : options) env.configuration.set_value(option, true);
  auto problem = parse_pddl_files(env, kPlanning + folder + "/domain.pddl",
                                  kPlanning + folder + "/" + problem_file);
  LogCapture log(3);
  FtpPlanner planner(env, problem, {});
  auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve());
  Outcome outcome;
  outcome.expanded = logged(log.text(), "States expanded: ");
  outcome.skipped = std::max(0L, logged(log.text(), "Dominated states skipped: "));
  if (!plan) return outcome;
  outcome.planned = true;
  EXPECT_EQ(PlanChecker(env, *problem, plan_epsilon(env.configuration)).check(*plan), "")
      << text_of(*plan);
  auto verdict = TTValidator(env, problem).validate(plan, library_naming(), PlanRules::pddl);
  EXPECT_TRUE(verdict.valid) << verdict.violation;
  return outcome;
}

// Three points: 1 lies 2 to 5 after 0, 2 at most 1 after 1; 3 is in no
// network. Bounds add up along paths, and a missing point is bounded by
// nothing.
TEST(FrontierDistancesTest, BoundsAddUpAlongPaths) {
  TemporalNetwork<int, double> tn{rational(1, 100)};
  tn.add_le(0, 1, -2);  // t(0) - t(1) <= -2
  tn.add_le(1, 0, 5);
  tn.add_le(2, 1, 1);
  ASSERT_TRUE(tn.consistent);
  RowSearch search;
  FrontierDistances d(tn, {0, 1, 2, 3});
  EXPECT_DOUBLE_EQ(d.at(0, 1, search), -2);
  EXPECT_DOUBLE_EQ(d.at(1, 0, search), 5);
  EXPECT_DOUBLE_EQ(d.at(2, 0, search), 6);
  EXPECT_EQ(d.at(0, 2, search), FrontierDistances::kUnbounded);
  EXPECT_EQ(d.at(3, 0, search), FrontierDistances::kUnbounded);
  EXPECT_DOUBLE_EQ(d.at(3, 3, search), 0);

  // A tighter upper bound on 1 after 0 dominates nothing looser.
  TemporalNetwork<int, double> tighter(tn);
  tighter.add_le(1, 0, 3);
  FrontierDistances t(tighter, {0, 1, 2, 3});
  EXPECT_DOUBLE_EQ(t.at(2, 0, search), 4);
  EXPECT_TRUE(d.no_tighter_than(t, search));
  EXPECT_FALSE(t.no_tighter_than(d, search));
  EXPECT_TRUE(d.no_tighter_than(d, search));
}

// No plan fits the chain before its deadline at plan-epsilon 1.01 or 2: the
// unrelated starts and ends of the chain's steps meet at one instant in
// every order, and repeated steps change nothing. Skipping the dominated
// orderings, the search runs out after a few hundred states (without it,
// 34,000 and 7,000). At plan-epsilon 0.01 the chain fits, and is planned.
TEST(DominatedStatesTest, AChainPastItsDeadlineRunsOutSoonAndFitsBelow) {
  struct Case {
    const char* epsilon;
    bool planned;
  };
  for (const Case& c : {Case{"1.01", false}, Case{"2", false}, Case{"0.01", true}}) {
    SCOPED_TRACE(c.epsilon);
    const Outcome outcome = plan_folder("deadline_chain", "problem.pddl", c.epsilon);
    EXPECT_EQ(outcome.planned, c.planned);
    EXPECT_GT(outcome.expanded, 0);
    if (!c.planned) {
      EXPECT_LE(outcome.expanded, 1000);
      EXPECT_GT(outcome.skipped, 0);
    }
  }
}

// Timed literals open a window for `g` and close it, and three more change
// nothing: which of them are still pending, and which were applied since the
// last effect of a step, are part of what later steps read, so states that
// differ there are told apart however many events such a list or walk
// holds. Where the window is too short for `g`, the search runs out after
// the states and skips of a test that lists every one of those events
// (fewer skips lose states, more risk plans); where it fits, a plan.
TEST(DominatedStatesTest, TimedLiteralsPendingOrAppliedTellStatesApart) {
  struct Case {
    const char* problem;
    bool planned;
    long expanded;
    long skipped;
  };
  for (const Case& c : {Case{"closed.pddl", false, 1966, 118}, Case{"open.pddl", true, 86, 0}}) {
    SCOPED_TRACE(c.problem);
    const Outcome outcome = plan_folder("timed_literals_window", c.problem, "0.01");
    EXPECT_EQ(outcome.planned, c.planned);
    EXPECT_EQ(outcome.expanded, c.expanded);
    EXPECT_EQ(outcome.skipped, c.skipped);
  }
}

// Plans that only PDDL 2.1's rules allow (`a` over all of what `b` adds at
// its start and deletes at its end, so the two start together), alone and
// beside goals the cautious rules reach, come from the search that skips
// dominated states; with deordering, which skips none, too.
TEST(DominatedStatesTest, PlansOnlyPddlAllowsAreStillFound) {
  struct Case {
    const char* folder;
    const char* problem;
    bool deordering;
  };
  for (const Case& c : {Case{"wider_rules_only", "problem.pddl", false},
                        Case{"wider_rules_beside_goals", "problem-2.pddl", false},
                        Case{"wider_rules_beside_goals", "problem-2.pddl", true}}) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.problem + (c.deordering ? " deordering" : ""));
    std::vector<const char*> options;
    if (c.deordering) options.push_back("ftp-deordering");
    const Outcome outcome = plan_folder(c.folder, c.problem, "0.01", options);
    EXPECT_TRUE(outcome.planned);
    if (c.deordering) {
      EXPECT_EQ(outcome.skipped, 0);
    }
  }
}

}  // namespace
}  // namespace dravo::testing
