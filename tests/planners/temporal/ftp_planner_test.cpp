// The forward temporal planner end to end on small PDDL problems: every plan
// is checked by the small checker of plan_checker.hpp and by the validator.

#include "planners/temporal/ftp_planner.hpp"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "compilers/compilers_test_support.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_text.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "parsers/anml_parser.hpp"
#include "parsers/pddl_parser.hpp"
#include "parsers/problem_files.hpp"
#include "planners/temporal/plan_checker.hpp"
#include "plans/time_triggered_plan.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

using tp::ftp::FtpPlanner;

// Domain text with the given predicates and actions, one problem.
std::string pddl(const std::string& predicates, const std::string& actions, const std::string& init,
                 const std::string& goal) {
  return "(define (domain d) (:requirements :durative-actions :negative-preconditions)"
         " (:predicates " +
         predicates + ") " + actions +
         ")"
         " (define (problem p) (:domain d) (:init " +
         init + ") (:goal (and " + goal + ")))";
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
  static void expect_valid(Environment& env,
                           const std::shared_ptr<model::ProblemInstanceImpl>& problem,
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

// The problem's timed literals are pinned to the plan's start and end at the
// times the problem gives them: a state's network holds the anchors and
// what the state applied or opened, not a point for every literal pending,
// so a state costs the same however many literals are to come.
TEST_F(FtpPlannerTest, PendingTimedLiteralsTakeNoPointsOfTheNetwork) {
  auto problem_with = [&](int literals) {
    std::string init = "(at 1 (open))";
    for (int i = 1; i <= literals; ++i) init += " (at " + std::to_string(5 + i) + " (open))";
    return read(pddl("(open) (done)", kGo, init, "(done)"));
  };
  std::vector<std::size_t> points;
  for (int literals : {3, 300}) {
    SCOPED_TRACE(literals);
    auto problem = problem_with(literals);
    FtpPlanner planner(env, problem, {});
    std::unique_ptr<tp::ftp::SearchState<double>> initial(planner.initial_state<double>());
    ASSERT_TRUE(initial);
    model::ExpressionFreeVars free_vars(env);
    auto applied =
        planner.get_new_state(initial.get(), initial->todo.front().front(), free_vars, false);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->todo.front().size(), static_cast<std::size_t>(literals));
    points.push_back(applied->tn.potentials.size());
    auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve());
    ASSERT_TRUE(plan);
    EXPECT_EQ(text_of(*plan), "1.01: action_go() [2]\n");
    expect_valid(env, problem, plan);
  }
  EXPECT_EQ(points[0], points[1]);
  EXPECT_LE(points[1], 2u);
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
  std::string text = pddl("(p) (q)", a, "(q) (at 3 (not (q)))", "(p)");
  auto problem = read(text);
  FtpPlanner planner(env, problem, {});
  auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve());
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->get_steps().size(), 1u);
  EXPECT_LT(plan->get_steps().begin()->first, rational(3));
  expect_valid(env, problem, plan);
}

// Two steps that must start together, m1 ending 1e-8 after m0. The search's
// network keeps a slack for rounding of a millionth of plan-epsilon, within
// which it takes the closing of m1's over-all condition before the effect at
// m0's end; exact numbers refuse that order. The replay of that path takes
// the effect first and schedules the steps the search opened, each as long
// as it lasts.
TEST_F(FtpPlannerTest, TheReplayTakesFirstTheEventsExactTimesPutFirst) {
  const std::string dir =
      std::string(DRAVO_FIXTURES_DIR) + "/planning/mutual_ends_below_millionth/";
  auto problem = parse_pddl_files(env, dir + "domain.pddl", dir + "problem.pddl");
  FtpPlanner planner(env, problem, {});
  model::ExpressionFreeVars free_vars(env);
  // `state` after opening the action of `step` ("open m0"), or after
  // applying the head of the todo list of its events ("m0", "" for the
  // problem's own); null when refused.
  auto after = [&](auto& state, const std::string& step) {
    using State = std::remove_reference_t<decltype(*state)>;
    if (step.rfind("open ", 0) == 0) {
      auto action = planner.problem()->actions.at("action_" + step.substr(5));
      return planner.get_new_state(state.get(), action, free_vars, false);
    }
    const std::string name = step.empty() ? "" : "action_" + step;
    for (const auto& list : state->todo) {
      auto action = list.front().first->action();
      if ((action ? action->name() : "") != name) continue;
      tp::ftp::EventInstance head = list.front();
      return planner.get_new_state(state.get(), head, free_vars, false);
    }
    return std::unique_ptr<State>();
  };
  // Both start effects, the openings of both over-all conditions, their
  // closings, the end effects, the goal.
  const std::vector<std::string> steps = {"open m0", "open m1", "m0", "m1", "m0", "m1",
                                          "m0",      "m1",      "m0", "m1", ""};
  const std::size_t later_closing = 7;
  std::unique_ptr<tp::ftp::SearchState<double>> search(planner.initial_state<double>());
  std::unique_ptr<tp::ftp::SearchState<rational>> exact(planner.initial_state<rational>());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    search = after(search, steps[i]);
    ASSERT_TRUE(search);
    if (!exact) continue;
    exact = after(exact, steps[i]);
    EXPECT_EQ(exact != nullptr, i < later_closing);
  }
  auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.build_plan(search.get()));
  ASSERT_TRUE(plan);
  std::map<std::string, rational> lasts;
  for (const auto& [start, at_start] : plan->get_steps()) {
    EXPECT_EQ(start, rational(0));
    for (const auto& step : at_start) lasts[step->action->name()] = step->duration;
  }
  EXPECT_EQ(lasts, (std::map<std::string, rational>{
                       {"action_m0", rational(1)}, {"action_m1", rational(100000001, 100000000)}}));
  expect_valid(env, problem, plan);
}

// The problem's timed literals under every search option: the goals hold
// after the last of them, two at one instant that disagree leave no valid
// plan, and two close ones keep the separation the problem gives them.
TEST_F(FtpPlannerTest, TimedLiteralsUnderEachSearchOption) {
  const std::string mend =
      " (:durative-action mend :parameters () :duration (= ?duration 2)"
      " :condition (at start (q)) :effect (at end (p)))";
  struct Case {
    std::string actions, init, goal;
    bool planned;
  };
  const std::vector<Case> cases = {
      // A literal after the only step breaks a goal that nothing mends; a
      // step mends it after the literal.
      {kGo, "(open) (p) (at 5 (not (p)))", "(p) (done)", false},
      {mend, "(q) (p) (at 5 (not (p)))", "(p)", true},
      // Two literals at one instant that disagree; two that agree.
      {kGo, "(open) (at 1 (p)) (at 1 (not (p)))", "(done)", false},
      {kGo, "(open) (at 1 (p)) (at 1 (p))", "(done)", true},
      // Closer than plan-epsilon, touched by no step.
      {kGo, "(open) (at 1 (p)) (at 1.005 (not (p)))", "(done)", true},
      {kGo, "(open) (at 1 (p)) (at 1.005 (not (p)))", "(done) (not (p))", true},
  };
  for (const char* option : {"", "simultaneity", "ftp-deordering", "ftp-deordering-plan"}) {
    for (const Case& c : cases) {
      Environment fresh;
      fresh.configuration.set_value("ftp-heuristic", StringList{"blind"});
      if (*option) fresh.configuration.set_value(option, true);
      // plan_in checks every plan.
      const std::string plan =
          plan_in(fresh, pddl("(open) (done) (p) (q)", c.actions, c.init, c.goal));
      EXPECT_EQ(plan != "no plan", c.planned) << option << ": " << c.init << " goal " << c.goal;
    }
  }
}

// Windows that open after the one the goal needs cost next to nothing: the
// literals still pending once the goal holds pass in one step. One truck on a
// ring of 20 places, six windows open for 10 each, the goal in the first.
TEST_F(FtpPlannerTest, WindowsAfterTheGoalPassInOneStep) {
  const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/planning/time_windows/";
  auto problem = parse_pddl_files(env, dir + "domain.pddl", dir + "problem.pddl");
  LogCapture log(3);
  FtpPlanner planner(env, problem, {});
  auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve());
  ASSERT_TRUE(plan);
  EXPECT_NE(text_of(*plan).find(": action_serve(l0) [5]\n"), std::string::npos) << text_of(*plan);
  EXPECT_EQ(plan->get_steps().size(), 1u);
  const ValidationResult verdict = TTValidator(env, problem).validate(plan);
  EXPECT_TRUE(verdict.valid) << verdict.violation;
  const std::string text = log.text();
  const std::string expanded = "States expanded: ";
  auto at = text.rfind(expanded);
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(std::stoul(text.substr(at + expanded.size())), 1000u);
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

// A state holds the slots that some event writes; every other slot, one a
// condition reads included, reads the table fixed from the initial values,
// and a condition on a fixed slot is decided by its value there.
TEST_F(FtpPlannerTest, StatesHoldTheWrittenSlotsAndReadTheOthersInTheTable) {
  struct OpenPlanner : FtpPlanner {
    using FtpPlanner::fluent_index;
    using FtpPlanner::FtpPlanner;
  };
  auto move = [](const std::string& from, const std::string& to) {
    return " (:durative-action move_" + from + to + " :parameters () :duration (= ?duration 1)" +
           " :condition (and (at start (on_" + from + ")) (over all (road_" + from + to + ")))" +
           " :effect (and (at start (not (on_" + from + "))) (at end (on_" + to + "))))";
  };
  auto text = [&](const std::string& roads) {
    return pddl("(on_a) (on_b) (on_c) (road_ab) (road_bc) (decor)", move("a", "b") + move("b", "c"),
                "(on_a) (decor) " + roads, "(on_c)");
  };
  auto problem = read(text("(road_ab) (road_bc)"));
  OpenPlanner planner(env, problem, {});
  std::unique_ptr<tp::ftp::SearchState<double>> initial(planner.initial_state<double>());
  ASSERT_TRUE(initial);
  const FixedSlots* table = initial->fixed_slots();
  ASSERT_NE(table, nullptr);
  const std::set<std::string> initially_true{"on_a", "road_ab", "road_bc", "decor"};
  Node* yes = env.expression_factory.make_boolean_constant(true);
  std::set<std::string> held, fixed;
  for (const auto& [reference, slot] : planner.fluent_index) {
    const std::string name = expression_text(reference);
    EXPECT_EQ(initial->value(slot) == yes, initially_true.count(name) == 1) << name;
    EXPECT_EQ(initial->value(planner.fluent_index, reference), initial->value(slot)) << name;
    (table->place(slot) == FixedSlots::kFixed ? fixed : held).insert(name);
  }
  EXPECT_EQ(held, (std::set<std::string>{"on_a", "on_b", "on_c"}));
  EXPECT_TRUE(fixed.count("decor")) << fixed.size();
  EXPECT_TRUE(fixed.count("road_ab")) << fixed.size();
  EXPECT_EQ(initial->assignments().size(), held.size());

  EXPECT_EQ(plan_for(text("(road_ab) (road_bc)")),
            "0: action_move_ab() [1]\n1.01: action_move_bc() [1]\n");
  EXPECT_EQ(plan_for(text("(road_ab)")), "no plan");
}

// The search needs a value for every fluent it touches from the start: one
// left unset is refused before any state exists (the sanitizer's leak check
// sees the states of every failing start), while an unused one does no harm.
TEST_F(FtpPlannerTest, FluentsWithoutInitialValuesAreRefusedBeforeTheSearch) {
  auto robots = parse_anml_file(env, std::string(DRAVO_FIXTURES_DIR) + "/compilers/robots.anml");
  FtpPlanner robots_planner(env, robots, {});
  EXPECT_EQ(error_text([&] { robots_planner.solve(); }),
            "InternalError: Found a fluent without an initial value: visited(l2)");

  struct Case {
    const char* problem;
    const char* error;
  };
  const std::string declarations =
      "fluent boolean a; fluent boolean b; fluent boolean unused;"
      " action set_b() { duration := 1; [end] b := true; };";
  for (const auto& [text, error] :
       std::vector<Case>{{"[start] a := true; [start] b; [end] a;",
                          "InternalError: Found a fluent without an initial value: b"},
                         {"[start] a := true; [end] b;",
                          "InternalError: Found a fluent without an initial value: b"},
                         {"[start] a := true; [start] b := false; [start] a := false; [end] b;",
                          "InternalError: Found a double-initialization of fluent: a"},
                         {"[start] a := true; [start] b := false; [end] b;", ""}}) {
    std::istringstream in(declarations + text);
    auto problem = AnmlParser(env).parse(in);
    FtpPlanner planner(env, problem, {});
    std::shared_ptr<TimeTriggeredPlan> plan;
    EXPECT_EQ(
        error_text([&] { plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve()); }),
        error)
        << text;
    if (!*error) {
      ASSERT_TRUE(plan) << text;
      EXPECT_EQ(text_of(*plan), "0: set_b() [1]\n");
      expect_valid(env, problem, plan);
    }
  }
}

// A track is given only between the sites it joins: as in PDDL 2.1, a drive
// whose duration reads a missing track cannot be applied, so the grounding
// leaves it out and the rest is planned. A goal that reads one is refused.
TEST_F(FtpPlannerTest, DrivesOverMissingTracksAreLeftOut) {
  const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/planning/undefined_track/";
  auto problem = parse_pddl_files(env, dir + "domain.pddl", dir + "problem.pddl");
  FtpPlanner planner(env, problem, {});
  auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve());
  ASSERT_TRUE(plan);
  EXPECT_EQ(text_of(*plan),
            "0: action_drive(r1, s1, s2) [3]\n3.01: action_drive(r1, s2, s3) [1.5]\n");
  const ValidationResult verdict = TTValidator(env, problem).validate(plan);
  EXPECT_TRUE(verdict.valid) << verdict.violation;

  std::ifstream domain_file(dir + "domain.pddl");
  std::string domain((std::istreambuf_iterator<char>(domain_file)), {});
  std::istringstream in(domain +
                        "(define (problem p) (:domain hops) (:objects r1 - rover s1 s3 - site)"
                        " (:init (rover-at r1 s1) (= (pace r1) 4) (= (track s1 s3) 2))"
                        " (:goal (and (surveyed s3) (> (track s3 s3) 0))))");
  FtpPlanner refused(env, PddlParser(env).parse(in), {});
  EXPECT_EQ(error_text([&] { refused.solve(); }),
            "InternalError: Found a fluent without an initial value: track(s3, s3)");
}

// A duration below zero, however little, leaves the action out, and so do
// bounds that no duration meets; a tiny positive duration is planned (and
// validated: the network's tolerance may still place its end at its start).
// A duration of exactly -1 once read as no bound at all.
TEST_F(FtpPlannerTest, DurationsBelowZeroLeaveTheActionOut) {
  struct Case {
    const char* duration;
    const char* d;
    const char* plan;
  };
  const std::vector<Case> cases = {
      {"(= ?duration (- (d) 5))", "4.9999999", "no plan"},
      {"(= ?duration (- (d) 5))", "4", "no plan"},
      {"(= ?duration (- (d) 5))", "3", "no plan"},
      {"(and (>= ?duration 2) (<= ?duration (- (d) 3)))", "4.9999999", "no plan"},
      {"(= ?duration (- (d) 5))", "5.0000001", "0: action_a() ["},
      {"(= ?duration (/ (d) 3))", "0.0000001", "0: action_a() ["},
  };
  for (const Case& c : cases) {
    Environment fresh;
    fresh.configuration.set_value("ftp-heuristic", StringList{"blind"});
    const std::string text = std::string("(define (domain z) (:requirements :durative-actions") +
                             " :fluents) (:predicates (done)) (:functions (d))" +
                             " (:durative-action a :parameters () :duration " + c.duration +
                             " :condition (and) :effect (at end (done))))" +
                             " (define (problem z1) (:domain z) (:init (= (d) " + c.d +
                             ")) (:goal (done)))";
    std::string plan;
    EXPECT_EQ(error_text([&] { plan = plan_in(fresh, text); }), "") << c.duration << " " << c.d;
    EXPECT_EQ(plan.substr(0, std::string(c.plan).size()), c.plan) << c.duration << " " << c.d;
  }
}

// A bound on a's duration at its end reads (d) there. b, which a must
// outlast (3 and more), sets (d) as it starts, after a opens: the plan, or
// none, follows the value at a's end under every search option, and each
// plan is validated.
TEST_F(FtpPlannerTest, ABoundAtTheEndReadsTheValuesThere) {
  struct Case {
    const char* duration;
    const char* initial;
    const char* set_by_b;
    const char* plan;
  };
  const std::vector<Case> cases = {
      {"(and (>= ?duration 1) (at end (<= ?duration (d))))", "10", "2", "no plan"},
      {"(and (>= ?duration 1) (at end (<= ?duration (d))))", "2", "10", "0: action_a() ["},
      {"(at end (>= ?duration (d)))", "1", "5", "0: action_a() [5]"},
  };
  for (const char* option : {"", "ftp-deordering", "ftp-deordering-plan", "simultaneity"}) {
    for (const Case& c : cases) {
      Environment fresh;
      fresh.configuration.set_value("ftp-heuristic", StringList{"blind"});
      if (*option) fresh.configuration.set_value(option, true);
      const std::string text =
          std::string("(define (domain e) (:requirements :durative-actions :fluents)") +
          " (:predicates (open) (ready) (done-a) (done-b)) (:functions (d))" +
          " (:durative-action a :parameters () :duration " + c.duration +
          " :condition (at end (done-b))" +
          " :effect (and (at start (open)) (at end (not (open))) (at end (done-a))))" +
          " (:durative-action b :parameters () :duration (= ?duration 3)" +
          " :condition (and (at start (open)) (at start (ready)))" +
          " :effect (and (at start (not (ready))) (at start (= (d) " + c.set_by_b +
          ")) (at end (done-b))))) (define (problem e1) (:domain e) (:init (ready) (= (d) " +
          c.initial + ")) (:goal (and (done-a) (done-b))))";
      const std::string plan = plan_in(fresh, text);
      EXPECT_EQ(plan.substr(0, std::string(c.plan).size()), c.plan)
          << option << " " << c.duration << " " << c.set_by_b << "\n"
          << plan;
    }
  }
}

// An expansion opens every action that is not running, in the order given,
// and never a running one again: as opening each one by itself does.
TEST_F(FtpPlannerTest, AnExpansionOpensTheIdleActionsOnly) {
  const std::string wait =
      "(:durative-action wait :parameters () :duration (= ?duration 1)"
      " :condition (at start (open)) :effect (at end (waited)))";
  FtpPlanner planner(env, read(pddl("(open) (done) (waited)", kGo + wait, "(open)", "(done)")), {});
  std::vector<tp::ftp::ActionPtr> actions;
  for (const auto& [name, action] : planner.problem()->actions) actions.push_back(action);
  ASSERT_EQ(actions.size(), 2u);
  std::unique_ptr<tp::ftp::SearchState<double>> initial(planner.initial_state<double>());
  ASSERT_TRUE(initial);
  model::ExpressionFreeVars free_vars(env);
  auto opened_by_expansion = [&](tp::ftp::SearchState<double>* state) {
    std::vector<const model::ActionImpl*> opened;
    planner.expand_action_openings(
        state, planner.actions_to_open(actions), free_vars, tp::ftp::OrderingRules::problems_own,
        [&](auto next) { opened.push_back(next->path->event_instance().first->action().get()); });
    return opened;
  };
  using Opened = std::vector<const model::ActionImpl*>;
  EXPECT_EQ(opened_by_expansion(initial.get()), (Opened{actions[0].get(), actions[1].get()}));
  for (std::size_t running = 0; running < 2; ++running) {
    SCOPED_TRACE(running);
    auto state = planner.get_new_state(initial.get(), actions[running], free_vars, false);
    ASSERT_TRUE(state);
    EXPECT_EQ(planner.get_new_state(state.get(), actions[running], free_vars, false), nullptr);
    EXPECT_EQ(opened_by_expansion(state.get()), Opened{actions[1 - running].get()});
  }
}

}  // namespace
}  // namespace dravo::testing

namespace dravo::testing {
namespace {

// Problems built object by object, for what PDDL cannot say.
class FtpPlannerPartsTest : public CompilerTest {
 protected:
  FtpPlannerPartsTest() { env.configuration.set_value("ftp-heuristic", StringList{"blind"}); }
  using StringList = std::vector<std::string>;
  Node* at(Node* time, Node* body) {
    return ef.make_temporal_expression(ef.make_point_interval(time), body);
  }
  // a: duration 1, a simulated effect at its end writing x; goal x.
  ProblemPtr simulated_problem(model::SimulatedEffectImpl::Callback callback) {
    auto effect = std::make_shared<model::SimulatedEffectImpl>(model::SimulatedEffectImpl{
        ef.make_point_interval(ef.make_end_anchor()), {x}, std::move(callback)});
    auto a = mf.make_action("a", {}, false, {},
                            {ef.make_assign(ef.make_duration_anchor(), number(1))}, {effect});
    return problem({a}, {x_fluent}, {},
                   {at(ef.make_start_anchor(), ef.make_assign(x, ef.make_boolean_constant(false))),
                    at(ef.make_end_anchor(), x)});
  }

  std::shared_ptr<model::FluentImpl> x_fluent = mf.make_fluent("x", mf.make_boolean_type(), {}, {});
  Node* x = ef.make_fluent_reference(x_fluent, {});
};

TEST_F(FtpPlannerPartsTest, SimulatedValuesAreCheckedWhenApplied) {
  Node* yes = ef.make_boolean_constant(true);
  FtpPlanner good(env, simulated_problem([&](auto...) { return std::vector<Node*>{yes}; }), {});
  auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(good.solve());
  ASSERT_TRUE(plan);
  EXPECT_EQ(text_of(*plan), "0: a() [1]\n");

  FtpPlanner reference(env, simulated_problem([&](auto...) { return std::vector<Node*>{x}; }), {});
  EXPECT_EQ(error_text([&] { reference.solve(); }),
            "InternalError: A simulated effect gave no constant value for the fluent x");
}

TEST_F(FtpPlannerPartsTest, AFailedReplayRestoresTheOptions) {
  int calls = 0;
  Node* yes = ef.make_boolean_constant(true);
  // The search applies the effect once; the replay's second application fails.
  FtpPlanner planner(env, simulated_problem([&](auto...) {
                       if (++calls > 1) throw InternalError("replay");
                       return std::vector<Node*>{yes};
                     }),
                     {});
  env.configuration.set_value("ftp-deordering-plan", true);
  EXPECT_EQ(error_text([&] { planner.solve(); }), "InternalError: replay");
  EXPECT_FALSE(env.configuration.get_boolean_value("ftp-deordering"));
  EXPECT_FALSE(env.configuration.get_boolean_value("simultaneity"));
}

TEST_F(FtpPlannerPartsTest, OpeningNumbersStartEndAndEvents) {
  auto a =
      mf.make_action("a", {}, false, {},
                     {ef.make_assign(ef.make_duration_anchor(), number(2)),
                      at(ef.make_end_anchor(), ef.make_assign(x, ef.make_boolean_constant(true)))},
                     {});
  FtpPlanner planner(
      env,
      problem({a}, {x_fluent}, {},
              {at(ef.make_start_anchor(), ef.make_assign(x, ef.make_boolean_constant(false)))}),
      {});
  std::unique_ptr<tp::ftp::SearchState<double>> state(planner.initial_state<double>());
  ASSERT_TRUE(state);
  state->next_id = 7;
  auto compiled = planner.problem()->actions.begin()->second;
  auto start = planner.add_action(state.get(), compiled);
  EXPECT_EQ(start.second, 7u);
  EXPECT_EQ(state->next_id, 10u);
  ASSERT_EQ(state->todo.back().size(), 1u);
  EXPECT_EQ(state->todo.back().front().second, 9u);
  auto times = state->tn.get_min_makespan_solution(planner.tn_interpreter);
  EXPECT_EQ(times.at({planner.events().action_start_end.at(compiled).second, 8}) - times.at(start),
            2.0);
}

TEST_F(FtpPlannerPartsTest, OpeningASetOfActions) {
  Node* yes = ef.make_boolean_constant(true);
  FtpPlanner planner(env, simulated_problem([&](auto...) { return std::vector<Node*>{yes}; }), {});
  std::unique_ptr<tp::ftp::SearchState<double>> state(planner.initial_state<double>());
  ASSERT_TRUE(state);
  model::ExpressionFreeVars free_vars(env);
  // Opening nothing makes no successor: the parent is not one.
  EXPECT_EQ(planner.get_new_state(state.get(), tp::ftp::ActionSet{}, free_vars, false), nullptr);
  auto a = planner.problem()->actions.begin()->second;
  auto opened = planner.get_new_state(state.get(), tp::ftp::ActionSet{a}, free_vars, false);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->g(), 1.0);
  EXPECT_EQ(state->g(), 0.0);
  // A running action is not opened again.
  EXPECT_EQ(planner.get_new_state(opened.get(), tp::ftp::ActionSet{a}, free_vars, false), nullptr);
}

// Counts its calls and finds a dead end at call `dead_at` (from 0; -1 never).
class CountingHeuristic : public Heuristic {
 public:
  CountingHeuristic(Environment& env, bool after_steps, int dead_at)
      : Heuristic(env), after_steps(after_steps), dead_at(dead_at) {}
  double operator()(const dravo::SearchState&) override {
    return calls++ == dead_at ? kDeadEnd : 1.0;
  }
  bool scores_only_after_steps() const override { return after_steps; }
  int calls = 0;

 private:
  bool after_steps;
  int dead_at;
};

class ScoredPlanner : public FtpPlanner {
 public:
  using FtpPlanner::FtpPlanner;
  using FtpPlanner::heuristics;
};

// With simultaneity, opening `light` applies its start effect in the same
// successor. A heuristic that allows it scores that successor only; any
// other scores the opening too, and its dead end there drops the successor.
TEST_F(FtpPlannerTest, TheOpeningAppliedWithItsStartEffectIsScoredOnceWhereTheHeuristicAllows) {
  env.configuration.set_value("simultaneity", true);
  ScoredPlanner planner(env, read(pddl("(lit) (fixed)", kLightAndFix, "", "(fixed)")), {});
  const tp::ftp::ActionPtr light = planner.problem()->actions.at("action_light");
  std::unique_ptr<tp::ftp::SearchState<double>> initial(planner.initial_state<double>());
  ASSERT_TRUE(initial);
  model::ExpressionFreeVars free_vars(env);
  struct Case {
    bool after_steps;
    int dead_at;
    int calls;
    bool kept;
  };
  for (const Case& c : {Case{true, -1, 1, true}, Case{true, 0, 1, false}, Case{false, -1, 2, true},
                        Case{false, 0, 1, false}}) {
    SCOPED_TRACE(::testing::Message() << c.after_steps << " " << c.dead_at);
    auto counting = std::make_shared<CountingHeuristic>(env, c.after_steps, c.dead_at);
    planner.heuristics = {counting};
    auto opened = planner.get_new_state(initial.get(), light, free_vars, true);
    EXPECT_EQ(counting->calls, c.calls);
    ASSERT_EQ(opened != nullptr, c.kept);
    if (!opened) continue;
    // Opened, and the start effect applied.
    EXPECT_EQ(opened->g(), initial->g() + 2);
    EXPECT_EQ(opened->todo.back().size(), 1u);
  }
  // Without simultaneity the opening is a successor of its own, scored.
  env.configuration.set_value("simultaneity", false);
  auto counting = std::make_shared<CountingHeuristic>(env, true, -1);
  planner.heuristics = {counting};
  auto opened = planner.get_new_state(initial.get(), light, free_vars, true);
  ASSERT_TRUE(opened);
  EXPECT_EQ(counting->calls, 1);
  EXPECT_EQ(opened->todo.back().size(), 2u);
}

}  // namespace
}  // namespace dravo::testing
