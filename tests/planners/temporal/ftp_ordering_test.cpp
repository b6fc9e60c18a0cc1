// The forward planner's ordering of events of different happenings: for a
// problem read from PDDL, two that interfere (one writes what the other reads
// or writes) are at least epsilon apart in every ordering mode and in the
// replay; any other problem keeps the library's order, under which a
// condition may share its instant with an effect on what it reads.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "core/plan_epsilon.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"
#include "parsers/problem_files.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "planners/temporal/plan_checker.hpp"
#include "planners/temporal/search_turns.hpp"
#include "plans/time_triggered_plan.hpp"
#include "support/dravo_test_support.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

using tp::ftp::FtpPlanner;
using tp::ftp::SearchTurns;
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

// A PDDL text planned by blind search with the Boolean `options` set at one
// plan-epsilon; the plan's steps once the happenings checker at that
// plan-epsilon and the validator by PDDL 2.1's rules accept it, none without a
// plan.
std::optional<std::vector<Step>> steps_if_planned(const std::string& text,
                                                  const std::vector<const char*>& options,
                                                  const char* epsilon) {
  Environment env;
  env.configuration.set_value("ftp-heuristic", StringList{"blind"});
  env.configuration.set_value("plan-epsilon", std::string(epsilon));
  for (const char* option : options) env.configuration.set_value(option, true);
  std::istringstream in(text);
  auto problem = PddlParser(env).parse(in);
  auto plan = plan_with(env, problem);
  if (!plan) return std::nullopt;
  EXPECT_EQ(PlanChecker(env, *problem, plan_epsilon(env.configuration)).check(*plan), "")
      << text_of(*plan);
  auto verdict = TTValidator(env, problem).validate(plan, library_naming(), PlanRules::pddl);
  EXPECT_TRUE(verdict.valid) << verdict.violation;
  return steps_of(*plan);
}

// The same in one ordering mode (`option`, "" for the default).
std::optional<std::vector<Step>> steps_if_planned(const std::string& text, const char* option,
                                                  const char* epsilon) {
  return steps_if_planned(text, *option ? std::vector{option} : std::vector<const char*>{},
                          epsilon);
}

// The same where a plan is expected.
std::vector<Step> checked_steps(const std::string& text, const char* option, const char* epsilon) {
  auto steps = steps_if_planned(text, option, epsilon);
  if (!steps) {
    ADD_FAILURE() << "no plan";
    return {};
  }
  return *steps;
}

// `text` with each NAME of `values` (NAME, value, ...) replaced by its value.
std::string filled(std::string text, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
    text.replace(text.find(values[i]), values[i].size(), values[i + 1]);
  }
  return text;
}

const char* const kModes[] = {"", "ftp-deordering", "ftp-deordering-plan"};

// The domain and problem files `domain` and `problem` of the fixture folder
// planning/`folder` as one text.
std::string fixture_text(const std::string& folder, const char* domain, const char* problem) {
  const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/planning/" + folder + "/";
  std::string text;
  for (const char* file : {domain, problem}) {
    std::ifstream in(dir + file);
    EXPECT_TRUE(in) << dir + file;
    text.append(std::istreambuf_iterator<char>(in), {});
  }
  return text;
}

// Two steps that must start together: each needs over all what the other's
// start adds.
const char* const kMutualStarts =
    "(define (domain mutual) (:requirements :durative-actions)"
    " (:predicates (pa) (pb) (done-a) (done-b))"
    " (:durative-action a :parameters () :duration (= ?duration 1)"
    "  :condition (over all (pb)) :effect (and (at start (pa)) (at end (done-a))))"
    " (:durative-action b :parameters () :duration (= ?duration 5)"
    "  :condition (over all (pa)) :effect (and (at start (pb)) (at end (done-b)))))"
    " (define (problem mutual-1) (:domain mutual) (:init) (:goal (and (done-a) (done-b))))";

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

// Two steps that must start together: each needs over all what the other's
// start adds, and one is shorter than plan-epsilon. The closing of its
// condition, open at its end, reads nothing there, so it need not come
// plan-epsilon after the other's start effect; nor is the opening of the
// other's condition plan-epsilon before the short step's end effect on what
// it reads. Nor need the closing at the later end come plan-epsilon after the
// earlier end's effect, which it does not interfere with: the two ends may be
// as close as the durations put them, however much closer than plan-epsilon.
// In every mode both start at 0.
TEST(FtpOrderingTest, StepsThatMustStartTogetherMayBeShorterThanPlanEpsilon) {
  const std::string mutual = kMutualStarts;
  // The short step adds again at its end what the long one needs over all.
  const std::string again =
      "(define (domain again) (:requirements :durative-actions)"
      " (:predicates (p0) (p2) (p3))"
      " (:durative-action short :parameters () :duration (= ?duration 0.5)"
      "  :condition (over all (p3)) :effect (and (at start (p0)) (at start (p2)) (at end (p0))))"
      " (:durative-action long :parameters () :duration (= ?duration 1.25)"
      "  :condition (over all (p0)) :effect (and (at start (p3)) (at end (p0)))))"
      " (define (problem again-1) (:domain again) (:init) (:goal (p0)))";
  // Both longer than plan-epsilon, ending less than plan-epsilon apart.
  const std::string close = filled(mutual, {"1)", "2)", "5)", "2.005)"});
  // Ending 0.001 apart, against plan-epsilon 2 or 1.01; 0.000009 against 0.01.
  const std::string nearly = filled(mutual, {"1)", "2)", "5)", "2.001)"});
  const std::string nearer = filled(mutual, {"1)", "2)", "5)", "2.000009)"});
  struct Case {
    const std::string* text;
    const char* epsilon;
  };
  for (const Case& c :
       {Case{&mutual, "1.01"}, Case{&mutual, "2"}, Case{&again, "0.6"}, Case{&again, "2"},
        Case{&close, "0.01"}, Case{&nearly, "2"}, Case{&nearly, "1.01"}, Case{&nearer, "0.01"}}) {
    for (const char* option : kModes) {
      SCOPED_TRACE(std::string(c.epsilon) + " " + option);
      std::vector<Step> steps = checked_steps(*c.text, option, c.epsilon);
      ASSERT_EQ(steps.size(), 2u);
      EXPECT_EQ(steps[0].start, rational(0));
      EXPECT_EQ(steps[1].start, rational(0));
    }
  }
}

// Two steps that must start together, whose ends are closer than the slack
// the search's network keeps for rounding (a millionth of plan-epsilon):
// 1e-8 apart at plan-epsilon 0.01, 0.1 and 0.6, 1e-6 at 1.01 and 2. The
// search may take the closing at the later end before the effect at the
// earlier one, which exact numbers refuse; the replay still schedules the
// plan the search found, under every option.
TEST(FtpOrderingTest, StepsThatMustStartTogetherMayEndCloserThanTheSearchsSlack) {
  struct Case {
    const char* domain;
    const char* epsilon;
    rational longer;
  };
  const rational eight(1, 100000000), six(1, 1000000);
  for (const Case& c : {Case{"domain.pddl", "0.01", rational(1) + eight},
                        Case{"domain.pddl", "0.1", rational(1) + eight},
                        Case{"domain.pddl", "0.6", rational(1) + eight},
                        Case{"domain-e2.pddl", "1.01", rational(1) + six},
                        Case{"domain-e2.pddl", "2", rational(1) + six}}) {
    const std::string text = fixture_text("mutual_ends_below_millionth", c.domain, "problem.pddl");
    for (const char* option : {"", "weak-equality", "ftp-deordering", "ftp-deordering-plan"}) {
      SCOPED_TRACE(std::string(c.domain) + " at " + c.epsilon + " " + option);
      std::vector<Step> steps = checked_steps(text, option, c.epsilon);
      ASSERT_EQ(steps.size(), 2u);
      std::map<std::string, rational> lasts;
      for (const Step& step : steps) {
        EXPECT_EQ(step.start, rational(0));
        lasts[step.action] = step.end - step.start;
      }
      EXPECT_EQ(lasts, (std::map<std::string, rational>{{"m0", rational(1)}, {"m1", c.longer}}));
    }
  }
}

// Weak equality only skips states met before, and searches again without
// them where that finds no plan, so steps that must start together are still
// planned. "simultaneity" applies the events at a step's start as it opens,
// the opening of its over-all condition among them, before the other step can
// start: no plan, with or without weak equality, at durations far apart or
// 0.005 apart.
TEST(FtpOrderingTest, StepsThatMustStartTogetherAreLostToSimultaneity) {
  const std::string mutual = kMutualStarts;
  const std::string close = filled(mutual, {"1)", "2)", "5)", "2.005)"});
  struct Case {
    std::vector<const char*> options;
    bool planned;
  };
  for (const std::string* text : {&mutual, &close}) {
    for (const Case& c : {Case{{"weak-equality"}, true}, Case{{"simultaneity"}, false},
                          Case{{"weak-equality", "simultaneity"}, false}}) {
      SCOPED_TRACE(std::string(c.options.back()) + " of " + std::to_string(c.options.size()));
      auto steps = steps_if_planned(*text, c.options, "0.01");
      ASSERT_EQ(steps.has_value(), c.planned);
      if (!steps) continue;
      ASSERT_EQ(steps->size(), 2u);
      EXPECT_EQ((*steps)[0].start, rational(0));
      EXPECT_EQ((*steps)[1].start, rational(0));
    }
  }
}

// Timed literals of the problem 0.005 apart at plan-epsilon 0.01: their
// separation is the problem's, not the plan's, whether they agree (two
// additions of (p)) or not (an addition and a deletion); the step that needs
// (p) follows them.
TEST(FtpOrderingTest, TimedEffectsCloserThanPlanEpsilonMayMeetWhereTheyAgree) {
  const std::string text =
      "(define (domain tils) (:requirements :durative-actions)"
      " (:predicates (p) (q))"
      " (:durative-action a :parameters () :duration (= ?duration 1)"
      "  :condition (at start (p)) :effect (at end (q))))"
      " (define (problem tils-1) (:domain tils) (:init LITERALS) (:goal (q)))";
  struct Case {
    const char* literals;
    bool planned;
  };
  for (const Case& c : {Case{"(at 1 (p)) (at 1.005 (p))", true},
                        Case{"(at 1 (p)) (at 1.005 (not (p))) (at 2 (p))", true}}) {
    for (const char* option : kModes) {
      SCOPED_TRACE(std::string(c.literals) + " " + option);
      auto steps = steps_if_planned(filled(text, {"LITERALS", c.literals}), option, "0.01");
      ASSERT_EQ(steps.has_value(), c.planned);
      if (!steps) continue;
      ASSERT_EQ(steps->size(), 1u);
      EXPECT_GE(steps->at(0).start, rational(1005, 1000) + kEpsilon);
    }
  }
}

// A step shorter than plan-epsilon whose end interferes with a timed literal
// (it adds at its end what the literal deletes at 1, or reads there what the
// literal at 0 adds) or with a condition another step reads at its end: the
// start may meet them, the end keeps plan-epsilon after them, in every mode.
// At plan-epsilon 2 a step of duration 1 is such a step.
TEST(FtpOrderingTest, AnEndCloserThanPlanEpsilonToItsStartKeepsItFromWhatItInterferesWith) {
  struct Case {
    const char* folder;
    const char* domain;
    const char* problem;
    const char* epsilon;
    std::vector<std::pair<std::string, rational>> starts;  // by time
  };
  const std::vector<Case> cases = {
      {"end_near_literal", "domain.pddl", "problem.pddl", "0.01", {{"a", rational(1005, 1000)}}},
      {"end_near_literal", "domain-e2.pddl", "problem.pddl", "2", {{"a", rational(2)}}},
      {"end_near_literal_at_zero",
       "domain.pddl",
       "problem.pddl",
       "0.01",
       {{"a", rational(5, 1000)}}},
      {"end_near_literal_at_zero",
       "domain-e2.pddl",
       "problem-e2.pddl",
       "2",
       {{"b", rational(1)}, {"a", rational(4)}}},
      {"short_end_after_condition",
       "domain.pddl",
       "problem.pddl",
       "0.01",
       {{"b", rational(0)}, {"a", rational(1005, 1000)}}},
  };
  for (const Case& c : cases) {
    const std::string text = fixture_text(c.folder, c.domain, c.problem);
    for (const char* option :
         {"", "ftp-deordering", "ftp-deordering-plan", "weak-equality", "simultaneity"}) {
      SCOPED_TRACE(std::string(c.folder) + " " + c.domain + " at " + c.epsilon + " " + option);
      std::vector<Step> steps = checked_steps(text, option, c.epsilon);
      std::vector<std::pair<std::string, rational>> starts;
      for (const Step& step : steps) starts.emplace_back(step.action, step.start);
      EXPECT_EQ(starts, c.starts);
    }
  }
}

// A step needs over all what a timed literal adds at 1.002 and loses at
// 2.009; an earlier literal at 1 sets an atom nothing reads. The step may
// start where its condition's interval opens, with the literal that adds
// what it reads (its start reads nothing), and need not keep plan-epsilon
// after the unrelated literal: it starts at 1.002 in every mode, with or
// without that literal. A literal its start interferes with keeps it apart.
TEST(FtpOrderingTest, AStepKeepsPlanEpsilonAfterTheEffectsItInterferesWithOnly) {
  const std::string text =
      "(define (domain window) (:requirements :durative-actions)"
      " (:predicates (x) (y) (g))"
      " (:durative-action a :parameters () :duration (= ?duration 1)"
      "  :condition CONDITION :effect (at end (g))))"
      " (define (problem window-1) (:domain window)"
      " (:init LITERAL (at 1.002 (y)) (at 2.009 (not (y)))) (:goal (g)))";
  struct Case {
    const char* literal;
    const char* condition;
    bool planned;
  };
  // Where the step's start reads (x), the literal on it keeps the start
  // plan-epsilon after 1, past the window's last start (1.009).
  for (const Case& c :
       {Case{"(at 1 (x))", "(over all (y))", true}, Case{"", "(over all (y))", true},
        Case{"(at 1 (not (x)))", "(and (at start (not (x))) (over all (y)))", false}}) {
    for (const char* option : kModes) {
      SCOPED_TRACE(std::string(c.literal) + " " + c.condition + " " + option);
      auto steps = steps_if_planned(filled(text, {"CONDITION", c.condition, "LITERAL", c.literal}),
                                    option, "0.01");
      ASSERT_EQ(steps.has_value(), c.planned);
      if (!steps) continue;
      ASSERT_EQ(steps->size(), 1u);
      EXPECT_EQ(steps->at(0).start, rational(1002, 1000));
    }
  }
}

// A step of duration 0: its start and end are one happening, where two
// additions, or two deletions, of one atom agree, so it is planned at 0 in
// every mode; a deletion and an addition interfere, and no plan exists.
TEST(FtpOrderingTest, AStepOfDurationZeroMayMakeAgreeingEffectsAtBothEnds) {
  const std::string text =
      "(define (domain z) (:requirements :durative-actions) (:predicates (p) (g))"
      " (:durative-action a :parameters () :duration (= ?duration 0)"
      "  :condition (and) :effect (and (at start AT-START) (at end AT-END) (at end (g)))))"
      " (define (problem z1) (:domain z) (:init (p)) (:goal (g)))";
  struct Case {
    const char* at_start;
    const char* at_end;
    bool planned;
  };
  for (const Case& c : {Case{"(p)", "(p)", true}, Case{"(not (p))", "(not (p))", true},
                        Case{"(not (p))", "(p)", false}}) {
    for (const char* option : kModes) {
      SCOPED_TRACE(std::string(c.at_start) + " " + c.at_end + " " + option);
      auto steps = steps_if_planned(filled(text, {"AT-START", c.at_start, "AT-END", c.at_end}),
                                    option, "0.01");
      ASSERT_EQ(steps.has_value(), c.planned);
      if (!steps) continue;
      ASSERT_EQ(steps->size(), 1u);
      EXPECT_EQ(steps->at(0).end, steps->at(0).start);
    }
  }
}

// A step whose start and end interfere (the start adds what its end needs, or
// reads what its end writes) may last anything above 0 up to its upper bound:
// plan-epsilon, or that bound where it lies below plan-epsilon, whether the
// bound is a number or read from a fluent, at the start or at the end, in
// every mode. An over-all condition makes the step's positive durations an
// action of their own, with a strict lower bound of 0, which follows the same
// rule.
TEST(FtpOrderingTest, AStepThatMustNotLastZeroFitsAnUpperBoundBelowPlanEpsilon) {
  const std::string text =
      "(define (domain r) (:requirements :durative-actions :fluents :negative-preconditions)"
      " (:predicates (p) (g)) (:functions (u))"
      " (:durative-action a :parameters () :duration BOUNDS"
      "  :condition CONDITION :effect (and (at start (p)) (at end (g)))))"
      " (define (problem r1) (:domain r) (:init (= (u) 1)) (:goal (g)))";
  const char* const conditions[] = {"(at end (p))", "(and (at start (not (g))) (over all (p)))"};
  const char* const range = "(and (>= ?duration 0) (<= ?duration UPPER))";
  const char* const range_at_end = "(and (>= ?duration 0) (at end (<= ?duration UPPER)))";
  const char* const equal_at_end = "(at end (= ?duration UPPER))";
  struct Case {
    const char* bounds;
    const char* upper;
    const char* epsilon;
    rational duration;
  };
  for (const Case& c :
       {Case{range, "1", "2", rational(1)}, Case{range, "1", "1.01", rational(1)},
        Case{range, "(u)", "2", rational(1)}, Case{range, "1", "0.5", rational(1, 2)},
        Case{range, "(u)", "0.5", rational(1, 2)}, Case{range_at_end, "(u)", "2", rational(1)},
        Case{range_at_end, "(u)", "0.5", rational(1, 2)},
        Case{equal_at_end, "(u)", "2", rational(1)},
        Case{equal_at_end, "(u)", "0.5", rational(1)}}) {
    for (const char* condition : conditions) {
      for (const char* option : kModes) {
        SCOPED_TRACE(std::string(c.bounds) + " " + c.upper + " at " + c.epsilon + " " + option +
                     " " + condition);
        std::vector<Step> steps = checked_steps(
            filled(text, {"BOUNDS", c.bounds, "UPPER", c.upper, "CONDITION", condition}), option,
            c.epsilon);
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].end - steps[0].start, c.duration);
      }
    }
  }
}

// The number of states the last search logged as expanded, -1 without one.
long states_expanded(const std::string& log) {
  const std::string key = "States expanded: ";
  auto at = log.rfind(key);
  return at == std::string::npos ? -1 : std::stol(log.substr(at + key.size()));
}

// The states expanded to the plan of a PDDL problem, once the happenings
// checker at the run's plan-epsilon and the validator by PDDL 2.1's rules
// accept it; -1 without a plan.
long states_to_checked_plan(Environment& env, const std::string& domain,
                            const std::string& problem_file) {
  auto problem = parse_pddl_files(env, domain, problem_file);
  LogCapture log(3);
  auto plan = plan_with(env, problem);
  if (!plan) return -1;
  EXPECT_EQ(PlanChecker(env, *problem, plan_epsilon(env.configuration)).check(*plan), "")
      << text_of(*plan);
  auto verdict = TTValidator(env, problem).validate(plan, library_naming(), PlanRules::pddl);
  EXPECT_TRUE(verdict.valid) << verdict.violation;
  return states_expanded(log.text());
}

// A generated problem whose plan is one step: hmax ties over many states
// whose steps start together with agreeing effects, orderings that only
// PDDL 2.1's own rules allow. The search by the cautious rules, which leads
// the turns, finds the plan: within the 2,892 states it takes alone, the
// other search's share of them and one run after a new best value (143,460 states by PDDL 2.1's own
// rules alone).
TEST(FtpOrderingTest, TheCautiousSearchFindsThePlanBeyondTiesOnlyPddlAllows) {
  const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/planning/agreeing_plateau/";
  Environment env;
  env.configuration.set_value("ftp-heuristic", StringList{"hmax"});
  auto problem = parse_pddl_files(env, dir + "domain.pddl", dir + "problem.pddl");
  LogCapture log(3);
  auto plan = plan_with(env, problem);
  ASSERT_TRUE(plan);
  EXPECT_EQ(steps_of(*plan).size(), 1u) << text_of(*plan);
  auto verdict = TTValidator(env, problem).validate(plan, library_naming(), PlanRules::pddl);
  EXPECT_TRUE(verdict.valid) << verdict.violation;
  const long states = states_expanded(log.text());
  EXPECT_GT(states, 0);
  EXPECT_LE(states, 2892 + 2892 / static_cast<long>(SearchTurns::kLeadTurns) +
                        static_cast<long>(SearchTurns::kBoost) + 1);
}

// A step that holds (q) over all, beside timed literals on (p) and, in
// `holding`, one that adds (q) at 3: by PDDL 2.1's own rules that literal
// and the closing of the over-all condition may meet, which the cautious
// rules do not allow, and the literals on (p) touch nothing of the step. An
// opening is marked as meeting closer only while that literal is pending,
// at the head of its list or further down, in both ordering modes.
TEST(FtpOrderingTest, AnOpeningIsMarkedWhileATimedLiteralItMeetsCloserIsPending) {
  const std::string domain =
      "(define (domain hold) (:requirements :durative-actions)"
      " (:predicates (p) (q) (done))"
      " (:durative-action a :parameters () :duration (= ?duration 1)"
      "  :condition (over all (q)) :effect (at end (done))))";
  const std::string holding =
      " (define (problem hold-1) (:domain hold)"
      " (:init (at 1 (p)) (at 2 (not (p))) (at 3 (q)) (at 4 (p))) (:goal (done)))";
  const std::string apart =
      " (define (problem hold-2) (:domain hold)"
      " (:init (at 1 (p)) (at 2 (not (p))) (at 3 (not (p))) (at 4 (p))) (:goal (done)))";
  struct Case {
    const std::string* problem;
    std::size_t literals_applied;
    bool marked;
  };
  for (const char* mode : {"", "ftp-deordering"}) {
    for (const Case& c : {Case{&holding, 0, true}, Case{&holding, 2, true},
                          Case{&holding, 3, false}, Case{&apart, 0, false}}) {
      SCOPED_TRACE(::testing::Message()
                   << mode << " " << (c.problem == &holding ? "holding" : "apart") << " "
                   << c.literals_applied);
      Environment env;
      if (*mode) env.configuration.set_value(mode, true);
      std::istringstream in(domain + *c.problem);
      auto problem = PddlParser(env).parse(in);
      FtpPlanner planner(env, problem, {});
      model::ExpressionFreeVars free_vars(env);
      std::unique_ptr<tp::ftp::SearchState<double>> state(planner.initial_state<double>());
      ASSERT_TRUE(state);
      for (std::size_t i = 0; i < c.literals_applied; ++i) {
        ASSERT_TRUE(planner.events().is_fixed_list(state->todo.front()));
        state = planner.get_new_state(state.get(), state->todo.front().front(), free_vars, false);
        ASSERT_TRUE(state);
      }
      ASSERT_EQ(state->todo.front().size(), 4 - c.literals_applied);
      auto opened = planner.get_new_state(state.get(), planner.problem()->actions.begin()->second,
                                          free_vars, false);
      ASSERT_TRUE(opened);
      EXPECT_EQ(opened->wider_meetings, c.marked);
    }
  }
}

// The only plans start two steps together: `a` needs over all what `b` adds
// at its start and deletes at its end. The cautious rules read the over-all
// condition where it opens, so only the search by PDDL 2.1's own rules finds
// them, with and without deordering (there the cautious orderings never run
// out), in its share of the turns: within 1,000 states all told.
TEST(FtpOrderingTest, PlansOnlyPddlAllowsComeWithinTheirShareOfTheTurns) {
  const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/planning/wider_rules_only/";
  for (bool deordering : {false, true}) {
    SCOPED_TRACE(deordering ? "deordering" : "default");
    Environment env;
    env.configuration.set_value("ftp-deordering", deordering);
    const long states = states_to_checked_plan(env, dir + "domain.pddl", dir + "problem.pddl");
    EXPECT_GT(states, 0);
    EXPECT_LE(states, 1000);
  }
}

// `wider_rules_only` beside one, two or three goals that independent steps
// reach: both searches reach the same values until the cautious one is stuck.
// The search by PDDL 2.1's own rules expands first the states where `a` and
// `b` run together, whose events only its rules let meet, so it does not wait
// out the plateau the cautious search is on too: within 4 times the states it
// takes alone plus 100 (problem-3: 130,476 alone by its own order, over 4 s),
// with and without deordering; problem-3 within 1,000.
TEST(FtpOrderingTest, PlansOnlyPddlAllowsBesideOtherGoalsCostAFewTimesTheirOwnSearch) {
  const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/planning/wider_rules_beside_goals/";
  auto within = [](long alone) { return 4 * alone + 100; };
  struct Case {
    const char* problem;
    bool deordering;
    long most;  // states expanded
  };
  for (const Case& c :
       {Case{"problem-1.pddl", false, within(139)}, Case{"problem-2.pddl", false, within(4342)},
        Case{"problem-1.pddl", true, within(23)}, Case{"problem-2.pddl", true, within(86)},
        Case{"problem-3.pddl", false, 1000}, Case{"problem-3.pddl", true, 1000}}) {
    SCOPED_TRACE(std::string(c.problem) + (c.deordering ? " deordering" : ""));
    Environment env;
    env.configuration.set_value("ftp-deordering", c.deordering);
    const long states = states_to_checked_plan(env, dir + "domain.pddl", dir + c.problem);
    EXPECT_GT(states, 0);
    EXPECT_LE(states, c.most);
  }
}

// Under weak equality each search skips the states it expanded itself, and
// plans these without the search again:
// - a step of duration 0 whose start and end agree, by PDDL 2.1's own rules
//   only, from the first state, which the cautious search expanded before;
// - a step whose end reads a condition that holds: the reading changes no
//   value and leaves the step's end effect pending, so only the count of
//   pending instances tells that state from the one before it;
// - `wider_rules_only`, whose two steps must start together: the same steps
//   with `a` started after `b`'s start effect, kept plan-epsilon apart, make
//   an equal state that this search expands first and that ends too late.
TEST(FtpOrderingTest, WeakEqualitySearchesByBothRuleSetsWithoutSearchingAgain) {
  const std::string fixtures = std::string(DRAVO_FIXTURES_DIR);
  const std::string condition_at_end =
      "(define (domain at-end) (:requirements :durative-actions) (:predicates (p) (g))"
      " (:durative-action a :parameters () :duration (= ?duration 1)"
      "  :condition (at end (p)) :effect (at end (g))))"
      " (define (problem at-end-1) (:domain at-end) (:init (p)) (:goal (g)))";
  struct Case {
    const char* name;
    std::function<std::shared_ptr<model::ProblemInstanceImpl>(Environment&)> problem;
    std::size_t steps;
  };
  for (const Case& c : {
           Case{"zero duration agreeing",
                [&](Environment& env) {
                  const std::string dir = fixtures + "/planner_verdict/";
                  return parse_pddl_files(env, dir + "zero_agreeing_domain.pddl",
                                          dir + "zero_agreeing_problem.pddl");
                },
                1},
           Case{"condition at end",
                [&](Environment& env) {
                  std::istringstream in(condition_at_end);
                  return PddlParser(env).parse(in);
                },
                1},
           Case{"wider rules only",
                [&](Environment& env) {
                  const std::string dir = fixtures + "/planning/wider_rules_only/";
                  return parse_pddl_files(env, dir + "domain.pddl", dir + "problem.pddl");
                },
                2},
       }) {
    SCOPED_TRACE(c.name);
    Environment env;
    env.configuration.set_value("weak-equality", true);
    auto problem = c.problem(env);
    LogCapture log(3);
    auto plan = plan_with(env, problem);
    ASSERT_TRUE(plan);
    EXPECT_EQ(steps_of(*plan).size(), c.steps) << text_of(*plan);
    EXPECT_EQ(PlanChecker(env, *problem, kEpsilon).check(*plan), "") << text_of(*plan);
    auto verdict = TTValidator(env, problem).validate(plan, library_naming(), PlanRules::pddl);
    EXPECT_TRUE(verdict.valid) << verdict.violation;
    EXPECT_EQ(log.text().find("Resorting to tree-search"), std::string::npos) << log.text();
  }
}

}  // namespace
}  // namespace dravo::testing
