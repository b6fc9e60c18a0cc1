// The forward planner's ordering of events of different happenings: for a
// problem read from PDDL, two that interfere (one writes what the other reads
// or writes) are at least epsilon apart in every ordering mode and in the
// replay; any other problem keeps the library's order, under which a
// condition may share its instant with an effect on what it reads.

#include <gtest/gtest.h>

#include <sstream>

#include "core/plan_epsilon.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"
#include "parsers/problem_files.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "planners/temporal/plan_checker.hpp"
#include "plans/time_triggered_plan.hpp"
#include "support/dravo_test_support.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

using tp::ftp::FtpPlanner;
using StringList = std::vector<std::string>;

const rational kEpsilon(1, 100);

// Two looks from one place: `turn` deletes at its start the pointing that
// `calibrate` reads at its start, so in PDDL 2.1 they cannot start together.
const char* const kLooks =
    "(define (domain looks) (:requirements :durative-actions)"
    " (:predicates (pointing-a) (pointing-b) (calibrated))"
    " (:durative-action calibrate :parameters () :duration (= ?duration 5)"
    "  :condition (at start (pointing-a)) :effect (at end (calibrated)))"
    " (:durative-action turn :parameters () :duration (= ?duration 5)"
    "  :condition (at start (pointing-a))"
    "  :effect (and (at start (not (pointing-a))) (at end (pointing-b)))))"
    " (define (problem looks-1) (:domain looks) (:init (pointing-a))"
    " (:goal (and (calibrated) (pointing-b))))";

struct Step {
  std::string action;
  rational start, end;
};

// The plan's steps by action name ("calibrate", "ac0"), in time order.
std::vector<Step> steps_of(const TimeTriggeredPlan& plan) {
  std::vector<Step> steps;
  for (const auto& [start, at_start] : plan.get_steps()) {
    for (const auto& step : at_start) {
      std::string name = step->action->name();
      if (name.rfind("action_", 0) == 0) name = name.substr(7);
      steps.push_back({name, start, start + step->duration});
    }
  }
  return steps;
}

std::shared_ptr<TimeTriggeredPlan> plan_with(Environment& env,
                                             const std::shared_ptr<model::ProblemInstanceImpl>& p) {
  FtpPlanner planner(env, p, {});
  return std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve());
}

// A PDDL text planned by blind search in one ordering mode (`option`, "" for
// the default) at one plan-epsilon; the plan's steps once the happenings
// checker at that plan-epsilon and the validator accept it.
std::vector<Step> checked_steps(const char* text, const char* option, const char* epsilon) {
  Environment env;
  env.configuration.set_value("ftp-heuristic", StringList{"blind"});
  env.configuration.set_value("plan-epsilon", std::string(epsilon));
  if (*option) env.configuration.set_value(option, true);
  std::istringstream in(text);
  auto problem = PddlParser(env).parse(in);
  auto plan = plan_with(env, problem);
  if (!plan) {
    ADD_FAILURE() << "no plan";
    return {};
  }
  EXPECT_EQ(PlanChecker(env, *problem, plan_epsilon(env.configuration)).check(*plan), "")
      << text_of(*plan);
  auto verdict = TTValidator(env, problem).validate(plan);
  EXPECT_TRUE(verdict.valid) << verdict.violation;
  return steps_of(*plan);
}

// Every ordering mode, and the deordered replay of a search in the default
// mode, on both looks; the search meets calibrate first. Read from PDDL, turn
// starts epsilon after calibrate, and the happenings checker (which keeps
// interfering happenings epsilon apart) and the validator accept the plan;
// the same problem not marked as PDDL still starts both at 0 when deordered.
TEST(FtpOrderingTest, InterferingStartsOfAPddlProblemAreEpsilonApart) {
  struct Case {
    const char* option;
    bool from_pddl;
    rational turn_start;
  };
  const std::vector<Case> cases = {
      {"", true, kEpsilon},
      {"ftp-deordering", true, kEpsilon},
      {"ftp-deordering-plan", true, kEpsilon},
      {"", false, kEpsilon},  // a start after a start reading what it writes
      {"ftp-deordering", false, rational(0)},
      {"ftp-deordering-plan", false, rational(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + (c.from_pddl ? " pddl" : " not pddl"));
    Environment env;
    env.configuration.set_value("ftp-heuristic", StringList{"blind"});
    if (*c.option) env.configuration.set_value(c.option, true);
    std::istringstream in(kLooks);
    auto problem = PddlParser(env).parse(in);
    problem->from_pddl = c.from_pddl;
    auto plan = plan_with(env, problem);
    ASSERT_TRUE(plan);
    std::vector<Step> steps = steps_of(*plan);
    ASSERT_EQ(steps.size(), 2u) << text_of(*plan);
    EXPECT_EQ(steps[0].action, "calibrate");
    EXPECT_EQ(steps[0].start, rational(0));
    EXPECT_EQ(steps[1].action, "turn");
    EXPECT_EQ(steps[1].start, c.turn_start);
    if (c.from_pddl) {
      EXPECT_EQ(PlanChecker(env, *problem, kEpsilon).check(*plan), "") << text_of(*plan);
    }
    auto verdict = TTValidator(env, problem).validate(plan);
    EXPECT_TRUE(verdict.valid) << verdict.violation;
  }
}

// The end of (ac2) adds (pr1), which the end of an (ac0 x) reads: under every
// heuristic, whichever the search applies first, the other is at least
// epsilon away.
TEST(FtpOrderingTest, AnEffectAfterAConditionOnWhatItWritesIsEpsilonLater) {
  const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/planning/same_instant/";
  for (const char* heuristic : {"blind", "hmax", "hadd"}) {
    SCOPED_TRACE(heuristic);
    Environment env;
    env.configuration.set_value("ftp-heuristic", StringList{heuristic});
    auto problem = parse_pddl_files(env, dir + "domain.pddl", dir + "problem.pddl");
    auto plan = plan_with(env, problem);
    ASSERT_TRUE(plan);
    std::vector<Step> steps = steps_of(*plan);
    const Step* adds = nullptr;
    for (const Step& step : steps) {
      if (step.action == "ac2") adds = &step;
    }
    ASSERT_NE(adds, nullptr) << text_of(*plan);
    for (const Step& step : steps) {
      if (step.action != "ac0") continue;
      rational apart = adds->end - step.end;
      EXPECT_GE(apart < rational(0) ? -apart : apart, kEpsilon) << text_of(*plan);
    }
    auto verdict = TTValidator(env, problem).validate(plan);
    EXPECT_TRUE(verdict.valid) << verdict.violation;
  }
}

// An action that makes at its start what it needs over all: the opening of
// its over-all condition, open at the start, may share that instant with the
// effect in every mode, so each finds the one-step plan and replays it.
TEST(FtpOrderingTest, AStartEffectMayMeetTheOpeningOfAnOverAllCondition) {
  const char* const text =
      "(define (domain hold) (:requirements :durative-actions)"
      " (:predicates (on) (done))"
      " (:durative-action hold :parameters () :duration (= ?duration 1)"
      "  :condition (over all (on)) :effect (and (at start (on)) (at end (done)))))"
      " (define (problem hold-1) (:domain hold) (:init) (:goal (done)))";
  for (const char* option : {"", "ftp-deordering", "ftp-deordering-plan"}) {
    SCOPED_TRACE(option);
    Environment env;
    env.configuration.set_value("ftp-heuristic", StringList{"blind"});
    if (*option) env.configuration.set_value(option, true);
    std::istringstream in(text);
    auto problem = PddlParser(env).parse(in);
    std::shared_ptr<TimeTriggeredPlan> plan;
    EXPECT_EQ(error_text([&] { plan = plan_with(env, problem); }), "");
    ASSERT_TRUE(plan);
    EXPECT_EQ(text_of(*plan), "0: action_hold() [1]\n");
    EXPECT_EQ(PlanChecker(env, *problem, kEpsilon).check(*plan), "");
  }
}

// Deordered, an action opened after a start that reads nothing still waits
// for the applied end effect its over-all condition needs: blind search
// applies the end of make, opens wait, then opens use. The condition, open
// at the start, reads nothing there: use may start where make ends.
TEST(FtpOrderingTest, ADeorderedConditionFollowsTheLatestWriterPastOtherStarts) {
  const char* const text =
      "(define (domain mk) (:requirements :durative-actions)"
      " (:predicates (ready) (waited) (used))"
      " (:durative-action make :parameters () :duration (= ?duration 1)"
      "  :condition (and) :effect (at end (ready)))"
      " (:durative-action use :parameters () :duration (= ?duration 2)"
      "  :condition (over all (ready)) :effect (at end (used)))"
      " (:durative-action wait :parameters () :duration (= ?duration 2)"
      "  :condition (and) :effect (at end (waited))))"
      " (define (problem mk1) (:domain mk) (:init) (:goal (and (used) (waited))))";
  Environment env;
  env.configuration.set_value("ftp-heuristic", StringList{"blind"});
  env.configuration.set_value("ftp-deordering", true);
  std::istringstream in(text);
  auto problem = PddlParser(env).parse(in);
  auto plan = plan_with(env, problem);
  ASSERT_TRUE(plan);
  EXPECT_EQ(text_of(*plan), "0: action_make() [1]\n0: action_wait() [2]\n1: action_use() [2]\n");
  EXPECT_EQ(PlanChecker(env, *problem, kEpsilon).check(*plan), "");
  auto verdict = TTValidator(env, problem).validate(plan);
  EXPECT_TRUE(verdict.valid) << verdict.violation;
}

// `use` needs over all what `make` adds at its end. Its over-all condition,
// open at the start, is laid out before the closing at the end whatever
// plan-epsilon is, including from the unit duration of the layout up, and
// its start effect leaves its own closing free to come sooner than
// plan-epsilon after it: in every mode `use` starts plan-epsilon after `make`
// ends, and the checker at that plan-epsilon and the validator accept it.
TEST(FtpOrderingTest, PlanEpsilonsOfOneAndAboveSeparateHappenings) {
  const char* const text =
      "(define (domain mu) (:requirements :durative-actions)"
      " (:predicates (ready) (busy) (used))"
      " (:durative-action make :parameters () :duration (= ?duration 1)"
      "  :condition (and) :effect (at end (ready)))"
      " (:durative-action use :parameters () :duration (= ?duration 1)"
      "  :condition (and (at start (ready)) (over all (ready)))"
      "  :effect (and (at start (busy)) (at end (used)))))"
      " (define (problem mu-1) (:domain mu) (:init) (:goal (used)))";
  for (const char* epsilon : {"1", "1.01", "2", "10"}) {
    for (const char* option : {"", "ftp-deordering", "ftp-deordering-plan"}) {
      SCOPED_TRACE(std::string(epsilon) + " " + option);
      std::vector<Step> steps = checked_steps(text, option, epsilon);
      ASSERT_EQ(steps.size(), 2u);
      EXPECT_EQ(steps[1].action, "use");
      EXPECT_EQ(steps[1].start, steps[0].end + rational_from_string(epsilon));
    }
  }
}

// The duration of `measure` is (d), which the start of `reset` sets: the
// start of `measure` reads (d) where its duration is fixed, so in every
// ordering mode the two starts are epsilon apart (the happenings checker
// counts what a duration reads as read at the start).
TEST(FtpOrderingTest, AStartThatSetsADurationIsEpsilonFromTheStartThatReadsIt) {
  const char* const text =
      "(define (domain dur) (:requirements :durative-actions :fluents)"
      " (:predicates (measured) (reset-done)) (:functions (d))"
      " (:durative-action measure :parameters () :duration (= ?duration (d))"
      "  :condition (and) :effect (at end (measured)))"
      " (:durative-action reset :parameters () :duration (= ?duration 1)"
      "  :condition (and) :effect (and (at start (= (d) 3)) (at end (reset-done)))))"
      " (define (problem dur-1) (:domain dur) (:init (= (d) 2))"
      " (:goal (and (measured) (reset-done))))";
  for (const char* option : {"", "ftp-deordering", "ftp-deordering-plan"}) {
    SCOPED_TRACE(option);
    std::vector<Step> steps = checked_steps(text, option, "0.01");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_GE(steps[1].start - steps[0].start, kEpsilon);
  }
}

// A step shorter than plan-epsilon: `a` adds at its start what it needs over
// all and what it adds again at its end. PDDL 2.1 compares a step's own start
// and end only where they meet, and its over-all conditions not at all, so in
// every mode the step is planned whatever plan-epsilon is, and the exact
// replay takes what the search took.
TEST(FtpOrderingTest, AStepShorterThanPlanEpsilonNeedsNoEpsilonFromItself) {
  const std::string domain =
      "(define (domain own) (:requirements :durative-actions)"
      " (:predicates (p) (g) (h))"
      " (:durative-action a :parameters () :duration (= ?duration DURATION)"
      "  :condition (over all (p))"
      "  :effect (and (at start (p)) (at start (g)) (at start (h)) (at end (h)))))"
      " (define (problem own-1) (:domain own) (:init (p)) (:goal (and (g) (h))))";
  struct Case {
    const char* duration;
    const char* epsilon;
  };
  for (const Case& c : {Case{"1", "1.01"}, Case{"1", "2"}, Case{"0.0099", "0.01"}}) {
    std::string text = domain;
    text.replace(text.find("DURATION"), 8, c.duration);
    for (const char* option : {"", "ftp-deordering", "ftp-deordering-plan"}) {
      SCOPED_TRACE(std::string(c.duration) + " at " + c.epsilon + " " + option);
      std::vector<Step> steps = checked_steps(text.c_str(), option, c.epsilon);
      ASSERT_EQ(steps.size(), 1u);
      EXPECT_EQ(steps[0].start, rational(0));
      EXPECT_EQ(steps[0].end, rational_from_string(c.duration));
    }
  }
}

// A step whose start deletes what its end adds, or whose end deletes what
// its start reads, may last 0 by its bounds but not by PDDL 2.1, where start
// and end then meet and interfere: it lasts plan-epsilon, in every mode.
TEST(FtpOrderingTest, AStepWhoseStartAndEndInterfereDoesNotLastZero) {
  const char* const text =
      "(define (domain meet) (:requirements :durative-actions) (:predicates (p) (q) (g))"
      " (:durative-action a :parameters () :duration (<= ?duration 5)"
      "  :condition (at start (q))"
      "  :effect (and (at start (not (p))) (at start (g)) (at end (p)) (at end (not (q))))))"
      " (define (problem meet-1) (:domain meet) (:init (p) (q)) (:goal (and (g) (p))))";
  for (const char* option : {"", "ftp-deordering", "ftp-deordering-plan"}) {
    SCOPED_TRACE(option);
    std::vector<Step> steps = checked_steps(text, option, "0.01");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].end - steps[0].start, kEpsilon);
  }
}

// Not read from PDDL, the same problem keeps the library's rule: the start
// effect on (p) is epsilon before the closing of the condition over all on
// it. The search and the exact replay decide alike: a plan at a plan-epsilon
// up to the duration, none above it, however little above.
TEST(FtpOrderingTest, AStepThatMustKeepEpsilonFromItselfIsDecidedExactly) {
  const char* const text =
      "(define (domain own) (:requirements :durative-actions) (:predicates (p) (g))"
      " (:durative-action a :parameters () :duration (= ?duration 1)"
      "  :condition (over all (p)) :effect (and (at start (p)) (at start (g)))))"
      " (define (problem own-1) (:domain own) (:init (p)) (:goal (g)))";
  struct Case {
    const char* epsilon;
    bool planned;
  };
  for (const Case& c : {Case{"0.5", true}, Case{"1", true}, Case{"1.005", false},
                        Case{"1.01", false}, Case{"2", false}}) {
    SCOPED_TRACE(c.epsilon);
    Environment env;
    env.configuration.set_value("ftp-heuristic", StringList{"blind"});
    env.configuration.set_value("plan-epsilon", std::string(c.epsilon));
    std::istringstream in(text);
    auto problem = PddlParser(env).parse(in);
    problem->from_pddl = false;
    std::shared_ptr<TimeTriggeredPlan> plan;
    EXPECT_EQ(error_text([&] { plan = plan_with(env, problem); }), "");
    EXPECT_EQ(plan != nullptr, c.planned);
    if (!plan) continue;
    EXPECT_EQ(text_of(*plan), "0: action_a() [1]\n");
    auto verdict = TTValidator(env, problem).validate(plan);
    EXPECT_TRUE(verdict.valid) << verdict.violation;
  }
}

}  // namespace
}  // namespace dravo::testing
