// The SMT planner on problems read from PDDL keeps PDDL 2.1's separation of
// interfering happenings, in both modes; problems read from ANML keep the
// library's semantics, where such happenings may share an instant. Plans
// whose problem pins no time start at 0, a step may start at 0 where the
// problem pins times, and static functions are read as numbers.

#include "smt_test_support.hpp"

#include "core/plan_epsilon.hpp"
#include "model/metrics.hpp"
#include "parsers/pddl_parser.hpp"
#include "plan_replay.hpp"
#include "plans/time_triggered_plan.hpp"
#include "smt/smt_solver.hpp"
#include "support/pddl_separation_check.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

// The end of ac2 adds (pr3 a00), which the start of ac3 reads: without the
// separation, the SMT planner put the two at one instant.
const char* const interference_domain = R"(
(define (domain dom)
  (:requirements :typing :durative-actions)
  (:types ty0)
  (:predicates (pr0 ?a0 - ty0) (pr1 ?a0 - ty0) (pr2 ?a0 - ty0) (pr3 ?a0 - ty0) (pr4 ?a0 - ty0)
               (pr5))
  (:durative-action ac0
    :parameters (?v0 - ty0 ?v1 - ty0)
    :duration (= ?duration 1)
    :condition (and (at start (pr2 ?v1)) (at start (pr2 ?v0)) (at end (pr2 ?v1)))
    :effect (and (at end (not (pr5))) (at end (not (pr2 ?v0)))))
  (:durative-action ac1
    :parameters ()
    :duration (= ?duration 5)
    :condition (and (over all (pr5)))
    :effect (and (at start (pr5)) (at end (pr5))))
  (:durative-action ac2
    :parameters (?v0 - ty0 ?v1 - ty0)
    :duration (= ?duration 10)
    :condition (and (at start (pr4 ?v1)) (over all (pr2 ?v1)) (over all (pr2 ?v0)))
    :effect (and (at start (pr3 ?v1)) (at end (pr3 ?v1))))
  (:durative-action ac3
    :parameters (?v0 - ty0 ?v1 - ty0)
    :duration (= ?duration 5)
    :condition (and (at start (pr4 ?v1)) (at start (pr3 ?v1)) (over all (pr5))
                    (over all (pr1 ?v1)) (at end (pr2 ?v0)))
    :effect (and (at start (pr5)) (at end (pr0 ?v0)) (at end (pr1 ?v0)))))
(define (problem pb)
  (:domain dom)
  (:objects a00 a01 - ty0)
  (:init (pr0 a01) (pr1 a00) (pr2 a00) (pr2 a01) (pr3 a01) (pr4 a00))
  (:goal (and (pr1 a01))))
)";

// b needs what a gives at its end, c what b gives at its end.
const char* const chain_domain = R"(
(define (domain chain)
  (:requirements :durative-actions)
  (:predicates (p) (q) (r) (ready))
  (:durative-action a :parameters () :duration (= ?duration 5)
    :condition (at start (ready)) :effect (at end (p)))
  (:durative-action b :parameters () :duration (= ?duration 3)
    :condition (at start (p)) :effect (at end (q)))
  (:durative-action c :parameters () :duration (= ?duration 2)
    :condition (at start (q)) :effect (at end (r))))
(define (problem one) (:domain chain) (:init (ready)) (:goal (r)))
)";

// Both read the light at their start, and dim puts it out there: under the
// library's semantics they start together, under PDDL 2.1 look goes first.
const char* const light_pddl = R"(
(define (domain light)
  (:requirements :durative-actions)
  (:predicates (lit) (seen) (dimmed))
  (:durative-action look :parameters () :duration (= ?duration 4)
    :condition (at start (lit)) :effect (at end (seen)))
  (:durative-action dim :parameters () :duration (= ?duration 4)
    :condition (at start (lit)) :effect (and (at start (not (lit))) (at end (dimmed)))))
(define (problem one) (:domain light) (:init (lit)) (:goal (and (seen) (dimmed))))
)";

const char* const light_anml =
    "fluent boolean lit; fluent boolean seen; fluent boolean dimmed;"
    "[start] lit := true; [start] seen := false; [start] dimmed := false;"
    "action look() { duration := 4; [start] lit; [end] seen := true; };"
    "action dim() { duration := 4; [start] lit; [start] lit := false; [end] dimmed := true; };"
    "[end] seen and dimmed; :: (\"metric\", \"minimize-makespan\");";

// Rovers on a track network with every distance given: the duration is a
// quotient of two static functions.
const char* const hops_pddl = R"(
(define (domain hops) (:requirements :typing :durative-actions :fluents)
 (:types rover site)
 (:predicates (rover-at ?r - rover ?s - site) (surveyed ?s - site))
 (:functions (track ?a - site ?b - site) (pace ?r - rover))
 (:durative-action drive :parameters (?r - rover ?a - site ?b - site)
  :duration (= ?duration (/ (track ?a ?b) (pace ?r)))
  :condition (at start (rover-at ?r ?a))
  :effect (and (at start (not (rover-at ?r ?a))) (at end (rover-at ?r ?b)) (at end (surveyed ?b)))))
(define (problem hops1) (:domain hops) (:objects r1 - rover s1 s2 s3 - site)
 (:init (rover-at r1 s1) (= (pace r1) 4)
        (= (track s1 s1) 40) (= (track s1 s2) 12) (= (track s1 s3) 30)
        (= (track s2 s1) 12) (= (track s2 s2) 40) (= (track s2 s3) 6)
        (= (track s3 s1) 30) (= (track s3 s2) 6) (= (track s3 s3) 40))
 (:goal (and (surveyed s2) (surveyed s3))))
)";

// The same with distances only between the sites that a track joins, so
// some durations read an undefined function.
std::string with_tracks_only(const std::string& hops) {
  std::string text = hops;
  for (const char* pair : {"(= (track s1 s1) 40) ", "(= (track s1 s3) 30)", "(= (track s2 s2) 40) ",
                           "(= (track s3 s1) 30) ", "(= (track s3 s3) 40)"}) {
    auto at = text.find(pair);
    if (at != std::string::npos) text.erase(at, std::string(pair).size());
  }
  return text;
}

// a may last 0, but its start deletes what its end reads: at duration 0 its
// two ends are one happening that interferes with itself, and at any longer
// duration the end finds (p) gone. b is the only plan.
const char* const self_interference_pddl = R"(
(define (domain zself) (:requirements :durative-actions)
  (:predicates (p) (done))
  (:durative-action a :parameters () :duration (>= ?duration 0)
    :condition (at end (p)) :effect (and (at start (not (p))) (at end (done))))
  B_ACTION)
(define (problem zself1) (:domain zself) (:init (p)) (:goal (and (done))))
)";

std::string with_b_action(const char* b_action) {
  std::string text = self_interference_pddl;
  return text.replace(text.find("B_ACTION"), 8, b_action);
}

class SmtSeparation : public SmtPlannerTest {
 protected:
  ProblemPtr read_pddl(const std::string& text) {
    PddlParser reader(env);
    std::istringstream in(text);
    return reader.parse(in);
  }
  std::shared_ptr<TimeTriggeredPlan> plan_of(const ProblemPtr& read, bool optimal,
                                             long max_horizon = 12) {
    problem = read;
    if (optimal && problem->metrics.empty())
      problem->add_metric(std::make_shared<model::MinimizeMakespan>());
    env.configuration.set_value("smt-optimal", optimal);
    env.configuration.set_value("smt-max-horizon", max_horizon);
    planner = std::make_unique<SmtPlanner>(env, problem);
    auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner->solve());
    if (plan == nullptr) return plan;
    EXPECT_EQ(PlanReplay(env, problem).check(*plan), "") << text_of(*plan);
    PlanRules rules = problem->from_pddl ? PlanRules::pddl : PlanRules::library;
    ValidationResult verdict = TTValidator(env, problem).validate(plan, library_naming(), rules);
    EXPECT_TRUE(verdict.valid) << verdict.violation << "\n" << text_of(*plan);
    return plan;
  }
  std::string separation_faults(const TimeTriggeredPlan& plan) {
    return HappeningSeparationCheck(env, *problem, epsilon()).check(plan);
  }
  rational epsilon() { return plan_epsilon(env.configuration); }
  static rational first_start(const TimeTriggeredPlan& plan) {
    return plan.get_steps().begin()->first;
  }
  static rational makespan(const TimeTriggeredPlan& plan) {
    rational end = 0;
    for (const auto& [start, steps] : plan.get_steps())
      for (const auto& step : steps) end = std::max(end, start + step->duration);
    return end;
  }
  static std::vector<rational> starts(const TimeTriggeredPlan& plan) {
    std::vector<rational> all;
    for (const auto& [start, steps] : plan.get_steps())
      for (std::size_t i = 0; i < steps.size(); ++i) all.push_back(start);
    return all;
  }
};

TEST_F(SmtSeparation, OnlyTheProblemsOfThePddlReaderAreMarked) {
  auto read = read_pddl(chain_domain);
  EXPECT_TRUE(read->from_pddl);
  EXPECT_TRUE(SmtPlanner(env, read).separates_happenings());
  auto written = parse(light_anml);
  EXPECT_FALSE(written->from_pddl);
  EXPECT_FALSE(SmtPlanner(env, written).separates_happenings());
}

TEST_F(SmtSeparation, InterferingHappeningsOfAPddlProblemAreEpsilonApart) {
  for (bool optimal : {false, true}) {
    auto plan = plan_of(read_pddl(interference_domain), optimal);
    ASSERT_NE(plan, nullptr) << optimal;
    EXPECT_EQ(separation_faults(*plan), "") << text_of(*plan);
    EXPECT_EQ(first_start(*plan), rational(0)) << text_of(*plan);
  }
}

TEST_F(SmtSeparation, OptimalPlansAreOptimalAmongSeparatedPlans) {
  // Each of the two strict steps of the chain costs epsilon, no less.
  auto chain = plan_of(read_pddl(chain_domain), true);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(separation_faults(*chain), "") << text_of(*chain);
  EXPECT_EQ(first_start(*chain), rational(0));
  EXPECT_EQ(makespan(*chain), rational(10) + epsilon() * 2) << text_of(*chain);

  // The two starts may not share an instant; so look and dim, one after the
  // other, take fewer steps than two starts epsilon apart, and the first
  // horizon with a plan holds that one.
  auto light = plan_of(read_pddl(light_pddl), true);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(separation_faults(*light), "") << text_of(*light);
  EXPECT_EQ(starts(*light), (std::vector<rational>{0, 4})) << text_of(*light);
}

TEST_F(SmtSeparation, AStepsOwnStartAndEndAreNotOneInterferingHappening) {
  for (bool optimal : {false, true}) {
    EXPECT_EQ(plan_of(read_pddl(with_b_action("")), optimal, 6), nullptr) << optimal;
    auto plan = plan_of(
        read_pddl(with_b_action("(:durative-action b :parameters () :duration "
                                "(= ?duration 1) :condition (and) :effect (at end (done)))")),
        optimal, 6);
    ASSERT_NE(plan, nullptr) << optimal;
    EXPECT_EQ(text_of(*plan), "0: action_b() [1]\n");
    EXPECT_EQ(separation_faults(*plan), "") << text_of(*plan);
  }
}

TEST_F(SmtSeparation, AnmlProblemsKeepSimultaneousHappenings) {
  auto light = plan_of(parse(light_anml), true);
  ASSERT_NE(light, nullptr);
  auto at = starts(*light);
  ASSERT_EQ(at.size(), 2u) << text_of(*light);
  EXPECT_EQ(at[0], at[1]) << text_of(*light);
  EXPECT_EQ(makespan(*light), rational(4)) << text_of(*light);
  // The same steps at one instant break PDDL 2.1's rule.
  EXPECT_NE(separation_faults(*light), "");
}

TEST_F(SmtSeparation, PlansStartAtZeroUnlessTheProblemPinsATime) {
  auto plan = plan_of(read_pddl(chain_domain), false);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(first_start(*plan), rational(0)) << text_of(*plan);
  EXPECT_EQ(separation_faults(*plan), "") << text_of(*plan);
  // A timed effect of the problem fixes the times: no shift, and the step
  // still waits for the door.
  plan = plan_of(parse("fluent boolean open; fluent boolean done;"
                       "[start] open := false; [start] done := false; [4] open := true;"
                       "action use() { duration := 1; [start] open; [end] done := true; };"
                       "[end] done;"),
                 false);
  ASSERT_NE(plan, nullptr);
  EXPECT_GT(first_start(*plan), rational(4)) << text_of(*plan);
}

TEST_F(SmtSeparation, AQuotientOfStaticFunctionsIsANumber) {
  for (bool optimal : {false, true}) {
    auto plan = plan_of(read_pddl(hops_pddl), optimal);
    ASSERT_NE(plan, nullptr) << optimal;
    EXPECT_EQ(separation_faults(*plan), "") << text_of(*plan);
    if (optimal) {
      // s1 to s2 in 3, then s2 to s3 in 1.5, the second start epsilon after
      // the first end (it reads where the rover is).
      EXPECT_EQ(makespan(*plan), rational(9, 2) + epsilon()) << text_of(*plan);
    }
  }
}

TEST_F(SmtSeparation, AnActionReadingAnUndefinedValueIsNotApplied) {
  const std::string tracks = with_tracks_only(hops_pddl);
  ASSERT_EQ(tracks.find("(track s1 s3)"), std::string::npos);
  for (bool optimal : {false, true}) {
    // The replay reads every track the plan drives along: none is undefined.
    auto plan = plan_of(read_pddl(tracks), optimal);
    ASSERT_NE(plan, nullptr) << optimal;
    EXPECT_EQ(separation_faults(*plan), "") << text_of(*plan);
  }
}

// A statement of the problem itself that reads a value the problem never
// gives is refused before any horizon is tried, in the forward planner's
// words: no plan can make it hold. Horizons up to 100 would each be solved
// in vain otherwise.
TEST_F(SmtSeparation, AProblemStatementReadingAnUndefinedValueIsRefused) {
  std::string goal = with_tracks_only(hops_pddl);
  goal.replace(goal.find("(surveyed s3))))"), 16, "(surveyed s3) (> (track s1 s3) 0))))");
  for (bool optimal : {false, true}) {
    EXPECT_EQ(error_text([&] { plan_of(read_pddl(goal), optimal, 100); }),
              "InternalError: Found a fluent without an initial value: track(s1, s3)")
        << optimal;
  }
  const std::string anml =
      "type loc; instance loc l1, l2; fluent integer d(loc a); fluent integer x;"
      "fluent boolean done; [start] d(l1) := 3; [start] x := 0; [start] done := false;"
      "action go() { duration := 2; [end] done := true; }; [end] done;";
  for (const char* statement : {"[end] d(l2) > 0;", "[1, 3] d(l2) > 0;", "[4] x := d(l2);"}) {
    EXPECT_EQ(error_text([&] { plan_of(parse(anml + statement), false, 100); }),
              "InternalError: Found a fluent without an initial value: d(l2)")
        << statement;
  }
  // Reading the value that is given plans as before.
  auto plan = plan_of(parse(anml + "[end] d(l1) > 0;"), false);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->get_steps().size(), 1u) << text_of(*plan);
}

// A fluent that no initial value sets but an effect does has no value before
// that effect: a plan that reads it first would read nothing. Refused as the
// forward planner refuses it, in both modes and from either language.
TEST_F(SmtSeparation, AFluentThatOnlyAnEffectSetsIsRefused) {
  const std::string domain = R"(
(define (domain dyn) (:requirements :durative-actions :fluents)
 (:predicates (done))
 (:functions (x))
 (:durative-action setx :parameters ()
  :duration (= ?duration 1)
  :condition (and)
  :effect (and (at end (= (x) 5))))
 (:durative-action use :parameters ()
  :duration (= ?duration 1)
  :condition (and (at start (>= (x) 3)))
  :effect (and (at end (done)))))
(define (problem dyn1) (:domain dyn)
 (:init INIT)
 (:goal (done))))";
  auto with_init = [&](const std::string& init) {
    std::string text = domain;
    return text.replace(text.find("INIT"), 4, init);
  };
  for (bool optimal : {false, true}) {
    EXPECT_EQ(error_text([&] { plan_of(read_pddl(with_init("")), optimal); }),
              "InternalError: Found a fluent without an initial value: x")
        << optimal;
    // With an initial value the same problem plans.
    EXPECT_NE(plan_of(read_pddl(with_init("(= (x) 4)")), optimal), nullptr) << optimal;
  }
  const std::string anml =
      "fluent integer x; fluent boolean done; [start] done := false;"
      "action setx() { duration := 1; [end] x := 5; };"
      "action use() { duration := 1; [start] x >= 3; [end] done := true; }; [end] done;";
  EXPECT_EQ(error_text([&] { plan_of(parse(anml), false); }),
            "InternalError: Found a fluent without an initial value: x");
}

// Two steps that must start together (each needs over all what the other's
// start adds) and whose starts also change (s): two additions, or two
// deletions, agree, and both start at 0; an addition and a deletion
// interfere, and no plan exists.
TEST_F(SmtSeparation, StepsThatMustStartTogetherMayMakeAgreeingEffects) {
  const std::string domain = R"(
(define (domain mutual-agree) (:requirements :durative-actions)
 (:predicates (s) (q0) (q1) (g0) (g1))
 (:durative-action m0 :parameters () :duration (= ?duration 1)
  :condition (over all (q1)) :effect (and (at start (q0)) (at start M0) (at end (g0))))
 (:durative-action m1 :parameters () :duration (= ?duration 1)
  :condition (over all (q0)) :effect (and (at start (q1)) (at start M1) (at end (g1)))))
(define (problem mutual-agree-1) (:domain mutual-agree) (:init) (:goal (and (g0) (g1)))))";
  struct Case {
    const char* m0;
    const char* m1;
    bool planned;
  };
  for (const Case& c : {Case{"(s)", "(s)", true}, Case{"(not (s))", "(not (s))", true},
                        Case{"(s)", "(not (s))", false}}) {
    for (bool optimal : {false, true}) {
      SCOPED_TRACE(std::string(c.m0) + " " + c.m1 + (optimal ? " optimal" : ""));
      std::string text = domain;
      text.replace(text.find("M0"), 2, c.m0);
      text.replace(text.find("M1"), 2, c.m1);
      auto plan = plan_of(read_pddl(text), optimal, 6);
      ASSERT_EQ(plan != nullptr, c.planned);
      if (!plan) continue;
      EXPECT_EQ(starts(*plan), (std::vector<rational>{0, 0})) << text_of(*plan);
      EXPECT_EQ(separation_faults(*plan), "") << text_of(*plan);
    }
  }
}

// A step whose start reads what a timed literal soon takes away must start at
// 0, the instant of the initial state; and one whose end must meet a window of
// literals exactly is pinned by another that must start at 0.
TEST_F(SmtSeparation, AStepMayStartAtTheInstantOfTheInitialState) {
  const std::string at_zero = R"(
(define (domain s0) (:requirements :durative-actions)
 (:predicates (w) (g))
 (:durative-action a :parameters () :duration (= ?duration 1)
  :condition (at start (w)) :effect (at end (g))))
(define (problem s0-1) (:domain s0) (:init (w) (at 0.01 (not (w)))) (:goal (g))))";
  const std::string window = R"(
(define (domain wide) (:requirements :durative-actions)
 (:predicates (p) (w) (r) (g))
 (:durative-action a :parameters () :duration (= ?duration 1)
  :condition (and (over all (p)) (over all (w))) :effect (at end (g)))
 (:durative-action b :parameters () :duration (= ?duration 2)
  :condition (at start (r)) :effect (at end (p))))
(define (problem e03) (:domain wide)
 (:init (r) (at 0.01 (not (r))) (at 2 (w)) (at 3 (not (w)))) (:goal (g))))";
  struct Case {
    const std::string& text;
    std::vector<rational> starts;
  };
  for (const Case& c : {Case{at_zero, {0}}, Case{window, {0, 2}}}) {
    for (bool optimal : {false, true}) {
      SCOPED_TRACE(c.text + (optimal ? " optimal" : ""));
      auto plan = plan_of(read_pddl(c.text), optimal, 8);
      ASSERT_NE(plan, nullptr);
      EXPECT_EQ(starts(*plan), c.starts) << text_of(*plan);
      EXPECT_EQ(separation_faults(*plan), "") << text_of(*plan);
    }
  }
}

// A PDDL literal at 0 is a happening at 0: the step that reads its atom starts
// plan-epsilon after it, in a problem that pins no other time too.
TEST_F(SmtSeparation, AStepFollowsALiteralAtZeroItReads) {
  const std::string text = R"(
(define (domain tzero) (:requirements :durative-actions)
 (:predicates (p) (g))
 (:durative-action a :parameters () :duration (= ?duration 1)
  :condition (at start (p)) :effect (at end (g))))
(define (problem tzero-1) (:domain tzero) (:init (at 0 (p))) (:goal (g))))";
  for (bool optimal : {false, true}) {
    SCOPED_TRACE(optimal ? "optimal" : "first");
    auto plan = plan_of(read_pddl(text), optimal, 8);
    ASSERT_NE(plan, nullptr);
    EXPECT_GE(first_start(*plan), epsilon()) << text_of(*plan);
    EXPECT_EQ(separation_faults(*plan), "") << text_of(*plan);
  }
}

// The initial values set the state before the first step, even when that
// step shares their instant: a step at 0 reads them, and an action cannot
// take an initial value's place at 0.
TEST_F(SmtSeparation, InitialValuesHoldBeforeAStepAtZero) {
  const std::string text = R"(
(define (domain init0) (:requirements :durative-actions :negative-preconditions)
 (:predicates (w) (v) (g))
 (:durative-action a :parameters () :duration (= ?duration 1)
  :condition (and (at start (w)) (at start (not (v)))) :effect (at end (g))))
(define (problem init0-1) (:domain init0) (:init (w) (v) (at 0.01 (not (w)))) (:goal (g))))";
  for (bool optimal : {false, true})
    EXPECT_EQ(plan_of(read_pddl(text), optimal, 8), nullptr) << optimal;
}

// The over-all interval of a step of duration 0 holds no instant: what its
// end changes is no violation of what it holds over all.
TEST_F(SmtSeparation, AStepOfDuration0HasNoOverAllInterval) {
  const std::string text = R"(
(define (domain z0) (:requirements :durative-actions :negative-preconditions)
 (:predicates (p))
 (:durative-action a :parameters () :duration (= ?duration 0)
  :condition (over all (not (p))) :effect (at end (p))))
(define (problem z0-1) (:domain z0) (:init) (:goal (p))))";
  for (bool optimal : {false, true}) {
    auto plan = plan_of(read_pddl(text), optimal, 8);
    ASSERT_NE(plan, nullptr) << optimal;
    EXPECT_EQ(text_of(*plan), "0: action_a() [0]\n") << optimal;
  }
}

// Each step holds over all that the other's end has not come: neither may end
// first, so the two ends, which both add (p), fall on one instant, whether the
// steps start together or apart, the longer first.
TEST_F(SmtSeparation, AgreeingEndsOfStepsStartedApartMayMeet) {
  const std::string text = R"(
(define (domain ends) (:requirements :durative-actions :negative-preconditions)
 (:predicates (p) (x) (y))
 (:durative-action l :parameters () :duration (= ?duration DL)
  :condition (over all (not (x))) :effect (and (at end (y)) (at end (p))))
 (:durative-action s :parameters () :duration (= ?duration DS)
  :condition (over all (not (y))) :effect (and (at end (x)) (at end (p)))))
(define (problem ends-1) (:domain ends) (:init) (:goal (and (p) (x) (y)))))";
  struct Case {
    const char* long_duration;
    const char* short_duration;
  };
  for (const Case& c : {Case{"3", "1"}, Case{"1", "3"}, Case{"2", "2"}}) {
    for (bool optimal : {false, true}) {
      SCOPED_TRACE(std::string(c.long_duration) + " " + c.short_duration +
                   (optimal ? " optimal" : ""));
      std::string domain = text;
      domain.replace(domain.find("DL"), 2, c.long_duration);
      domain.replace(domain.find("DS"), 2, c.short_duration);
      auto plan = plan_of(read_pddl(domain), optimal, 6);
      ASSERT_NE(plan, nullptr);
      std::vector<rational> ends;
      for (const auto& [start, steps] : plan->get_steps())
        for (const auto& step : steps) ends.push_back(start + step->duration);
      ASSERT_EQ(ends.size(), 2u) << text_of(*plan);
      EXPECT_EQ(ends[0], ends[1]) << text_of(*plan);
      EXPECT_EQ(separation_faults(*plan), "") << text_of(*plan);
    }
  }
}

// Keeps the formulas asserted to it, as text; it solves nothing.
class RecordingSolver : public smt::SmtSolver {
 public:
  explicit RecordingSolver(Environment& env) : SmtSolver(env) {}
  std::string version() override { return "recording"; }
  void add_assertion(Node* formula) override {
    assertions.push_back(text_of(smt::print_formula{formula}));
  }
  void push() override {}
  void pop() override {}
  Node* get_value(Node*) override { return nullptr; }
  int solve() override { return 2; }
  int solve(const std::vector<Node*>&) override { return 2; }
  std::string reason_unknown() override { return "recording only"; }

  std::vector<std::string> assertions;
};

// Two timed literals at one instant that disagree break every plan there: no
// horizon is tried. Two that agree, or two 0.005 apart that no step touches,
// leave the plan that a needs.
TEST_F(SmtSeparation, TimedLiteralsClashingAtOneInstantLeaveNoPlanBeforeAnyHorizon) {
  const std::string domain = R"(
(define (domain tils-clash) (:requirements :durative-actions)
 (:predicates (p) (q) (done))
 (:durative-action a :parameters () :duration (= ?duration 1)
  :condition (at start (q)) :effect (at end (done))))
(define (problem clash1) (:domain tils-clash) (:init (q) LITERALS) (:goal (done))))";
  struct Case {
    const char* literals;
    bool clash;
  };
  for (const Case& c :
       {Case{"(at 1 (p)) (at 1 (not (p)))", true}, Case{"(at 0 (p)) (at 0 (not (p)))", true},
        Case{"(at 1 (not (p))) (at 1 (not (p)))", false},
        Case{"(at 1 (p)) (at 1.005 (not (p)))", false}}) {
    for (bool optimal : {false, true}) {
      SCOPED_TRACE(std::string(c.literals) + (optimal ? " optimal" : ""));
      std::string text = domain;
      LogCapture log(3);
      auto plan =
          plan_of(read_pddl(text.replace(text.find("LITERALS"), 8, c.literals)), optimal, 8);
      EXPECT_EQ(plan == nullptr, c.clash);
      EXPECT_EQ(log.text().find("[SMTPlanner] h: ") == std::string::npos, c.clash) << log.text();
    }
  }
  // Under the library's rules any two changes at one instant clash.
  const char* const anml =
      "fluent integer[0, 9] x; fluent boolean g; [start] x := 0; [start] g := false;"
      "[2] x := 1; [2] x := 1 + 0 * 5;"
      "action a() { duration := 1; [end] g := true; }; [end] g;";
  LogCapture log(3);
  planner = std::make_unique<SmtPlanner>(env, problem = parse(anml));
  env.configuration.set_value("smt-max-horizon", 8L);
  EXPECT_EQ(planner->solve(), nullptr);
  EXPECT_EQ(log.text().find("[SMTPlanner] h: "), std::string::npos) << log.text();
}

// The start of a deletes (p), which its end adds: the two interfere. Only a
// step that may last 0 can have them at one instant; for one of a constant
// duration above 0 the separation asserts nothing about its own two ends.
TEST_F(SmtSeparation, AStepsOwnEndsAreKeptApartOnlyWhereItMayLast0) {
  const std::string domain = R"(
(define (domain flip) (:requirements :durative-actions)
 (:predicates (p) (done))
 (:durative-action a :parameters () :duration DURATION
  :condition (at start (p)) :effect (and (at start (not (p))) (at end (p)) (at end (done)))))
(define (problem flip1) (:domain flip) (:init (p)) (:goal (done))))";
  auto own_ends_kept_apart = [&](const std::string& duration) {
    std::string text = domain;
    problem = read_pddl(text.replace(text.find("DURATION"), 8, duration));
    planner = std::make_unique<SmtPlanner>(env, problem);
    auto recording = std::make_shared<RecordingSolver>(env);
    std::shared_ptr<smt::SmtSolver> solver = recording;
    planner->encode_separation(3, solver, false);
    std::string found;
    for (const std::string& formula : recording->assertions)
      if (formula.find("(! (t_") != std::string::npos) found += formula + "\n";
    return found;
  };
  EXPECT_EQ(own_ends_kept_apart("(= ?duration 1)"), "");
  EXPECT_EQ(own_ends_kept_apart("(= ?duration 0.5)"), "");
  EXPECT_NE(own_ends_kept_apart("(= ?duration 0)"), "");
  EXPECT_NE(own_ends_kept_apart("(>= ?duration 0)"), "");
}

}  // namespace
}  // namespace dravo::testing
