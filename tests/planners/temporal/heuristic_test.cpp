// The temporal planner's heuristics: which ones "ftp-heuristic" builds, the
// values they give the chaining fluents of running actions, the narrowing of
// the actions the search opens, and landmarks across unevaluated states.

#include "planners/temporal/heuristic.hpp"

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include "expressions/expression_free_vars.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"
#include "parsers/problem_files.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "planners/temporal/plan_checker.hpp"
#include "planners/temporal/timed_actions_test.hpp"
#include "plans/expression_evaluator.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

using tp::ftp::SearchState;
using StringList = std::vector<std::string>;

class Planner : public tp::ftp::FtpPlanner {
 public:
  using FtpPlanner::fluent_index;
  using FtpPlanner::FtpPlanner;
  using FtpPlanner::heuristics;
  using FtpPlanner::initialize_heuristic;
  using FtpPlanner::sorted_actions;
};

class HeuristicTest : public TimedActionsTest {
 protected:
  HeuristicTest() { use({"blind"}); }
  void use(const StringList& names) { env.configuration.set_value("ftp-heuristic", names); }

  // The problem of `actions`, every fluent false at the start, and `goals`.
  std::unique_ptr<Planner> planner(const std::vector<ActionPtr>& actions,
                                   const std::vector<Node*>& goals,
                                   tp::TpPlanner::CustomHeuristic custom = {}) {
    std::vector<Node*> statements;
    for (const auto& fluent : fluents) statements.push_back(at(start, set(ref(fluent), false)));
    for (Node* goal : goals) statements.push_back(at(end, goal));
    return std::make_unique<Planner>(env, problem(actions, fluents, {}, statements), custom);
  }
  static std::vector<std::string> kinds(const Planner& p) {
    std::vector<std::string> out;
    for (const auto& h : p.heuristics) out.push_back(h ? typeid(*h).name() : "blind");
    return out;
  }
  static std::string kind(const std::type_info& type) { return type.name(); }
  static std::vector<std::string> names(const Planner& p) {
    std::vector<std::string> out;
    for (const auto& a : p.sorted_actions) out.push_back(a->name());
    return out;
  }

  // Opens c1 then e0 at the start and e1 at the end: three stages.
  ActionPtr three_stages() {
    return action("a", {at(start, ref(c1)), at(start, set(ref(e0), true)),
                        at(end, set(ref(e1), true)), ef.make_equals(d, number(2))});
  }
  ActionPtr makes_c1 = action("b", {at(end, set(ref(c1), true)), ef.make_equals(d, number(1))});
};

TEST_F(HeuristicTest, TheListFollowsAFixedOrder) {
  auto custom = [](const dravo::SearchState*, const FluentIndex&) { return 0.0; };
  auto p = planner({three_stages()}, {ref(e1)});
  auto with_custom = planner({three_stages()}, {ref(e1)}, custom);
  struct Case {
    StringList option;
    Planner* planner;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases{
      {{"hmax", "hadd"}, p.get(), {kind(typeid(tp::HAdd)), kind(typeid(tp::HMax))}},
      {{"hadd", "hadd"}, p.get(), {kind(typeid(tp::HAdd))}},
      {{"hsize"}, with_custom.get(), {kind(typeid(HCustom)), kind(typeid(tp::HSize))}},
      {{"blind"}, p.get(), {"blind"}},
      {{}, p.get(), {}},
      {{"hmax", "hlandmarks", "hadd", "hff", "hsize", "blind"},
       p.get(),
       {"blind", kind(typeid(tp::HSize)), kind(typeid(tp::HFF)), kind(typeid(tp::HAdd)),
        kind(typeid(tp::HLandmarks)), kind(typeid(tp::HMax))}},
  };
  for (const auto& c : cases) {
    use(c.option);
    c.planner->initialize_heuristic();
    EXPECT_EQ(kinds(*c.planner), c.expected) << ::testing::PrintToString(c.option);
  }
}

TEST_F(HeuristicTest, AnUnknownNameIsRefused) {
  auto p = planner({three_stages()}, {ref(e1)});
  use({"hadd", "hdd"});
  EXPECT_EQ(error_text([&] { p->initialize_heuristic(); }),
            "InternalError: Heuristic not implemented!");
}

TEST_F(HeuristicTest, HSizeCountsEveryTodoList) {
  auto other = action("o", {at(end, set(ref(x), true)), ef.make_equals(d, number(1))});
  auto p = planner({three_stages(), other}, {ref(e1)});
  std::unique_ptr<SearchState<double>> s(p->initial_state<double>());
  for (const auto& action : p->sorted_actions) p->add_action(s.get(), action);
  ASSERT_EQ(s->todo_sizes().size(), 2u);
  EXPECT_EQ(tp::HSize(env)(*s), 3.0);
}

// Action a has three chaining fluents and, once open, two events pending: it
// stands at stage 2.
TEST_F(HeuristicTest, ARunningActionStandsAtItsStage) {
  auto a = three_stages();
  auto p = planner({a, makes_c1}, {ref(e1)});
  model::TemporallyAwareRelaxer relaxer(p->problem());
  auto relaxed = relaxer.get_problem();
  const auto& chains = relaxer.get_new_fluent();
  ActionPtr compiled = p->problem()->actions.at("a");
  const auto& chain = chains.at(compiled);
  ASSERT_EQ(chain.size(), 3u);
  Node* f1 = chain.at(1);
  Node* f2 = chain.at(2);
  Node* f3 = chain.at(3);
  std::vector<ClassicalAction> actions;
  for (const auto& [name, snap] : relaxed->actions) actions.emplace_back(relaxed, snap);
  DnfCondition goal{{ref(e1)}};
  std::unique_ptr<SearchState<double>> s(p->initial_state<double>());
  p->add_action(s.get(), compiled);
  ASSERT_EQ(s->todo_sizes().at(compiled), 2u);

  tp::HAdd hadd(env, chains, p->fluent_index, goal, actions);
  ExpressionEvaluator evaluator(env, p->fluent_index, *s);
  auto costs = hadd.initial_predicates_cost(*s, evaluator);
  EXPECT_EQ(costs.count(f2), 1u);
  EXPECT_EQ(costs.count(ef.make_not(f1)), 1u);
  EXPECT_EQ(costs.count(ef.make_not(f3)), 1u);
  EXPECT_EQ(costs.count(f1) + costs.count(f3) + costs.count(ef.make_not(f2)), 0u);
  // At stage 2: e1 and fluent 1 cost 2 (two snaps), not f2 costs 1. The
  // relaxed plan takes the last two snaps of a; idle, it also needs b for c1.
  EXPECT_EQ(hadd(*s), 2.0);
  tp::HFF hff(env, chains, p->fluent_index, goal, actions);
  EXPECT_EQ(hff(*s), 2.0);
  std::unique_ptr<SearchState<double>> idle(p->initial_state<double>());
  EXPECT_EQ(hff(*idle), 5.0);
  EXPECT_EQ(hadd(*idle), 5.0);
  // Met again after another state (with the same values): the same values.
  EXPECT_EQ(hff(*s), 2.0);
  EXPECT_EQ(hadd(*s), 2.0);

  Node* yes = ef.make_boolean_constant(true);
  Node* no = ef.make_boolean_constant(false);
  tp::HMax hmax(env, chains, p->fluent_index, {ref(e1)}, actions);
  auto sets = hmax.initial_assignments(*s);
  EXPECT_EQ(sets.at(f1), ValueSet{yes});
  EXPECT_EQ(sets.at(f2), (ValueSet{yes, no}));
  EXPECT_EQ(sets.at(f3), ValueSet{no});

  tp::HLandmarks landmarks(env, chains, p->fluent_index, goal, actions, p->initial_state<double>());
  auto values = landmarks.fluents_value(*s);
  EXPECT_EQ(values.at(f1), no);
  EXPECT_EQ(values.at(f2), yes);
  EXPECT_EQ(values.at(f3), no);

  // More pending instances than stages.
  s->todo.push_to_last(s->todo.back().front());
  s->todo.push_to_last(s->todo.back().front());
  EXPECT_EQ(error_text([&] { hadd.initial_predicates_cost(*s, evaluator); }), "InternalError: ");
  EXPECT_EQ(error_text([&] { hadd(*s); }), "InternalError: ");
  EXPECT_EQ(error_text([&] { hmax.initial_assignments(*s); }), "InternalError: ");
  EXPECT_EQ(error_text([&] { landmarks.fluents_value(*s); }), "InternalError: ");
}

// A memo judged every two look-ups: the first two miss, so it closes for a
// while, then opens again. Evaluated closed, a state reads its own running
// stages, not those the last key read; open, the values it kept serve.
TEST_F(HeuristicTest, AdditiveValuesHoldWithTheMemoClosedAndOpen) {
  auto p = planner({three_stages(), makes_c1}, {ref(e1)});
  model::TemporallyAwareRelaxer relaxer(p->problem());
  auto relaxed = relaxer.get_problem();
  std::vector<ClassicalAction> actions;
  for (const auto& [name, snap] : relaxed->actions) actions.emplace_back(relaxed, snap);
  tp::HAdd hadd(env, relaxer.get_new_fluent(), p->fluent_index, DnfCondition{{ref(e1)}}, actions,
                2);
  std::unique_ptr<SearchState<double>> idle(p->initial_state<double>());
  std::unique_ptr<SearchState<double>> running(p->initial_state<double>());
  p->add_action(running.get(), p->problem()->actions.at("a"));
  // Values as ARunningActionStandsAtItsStage finds them.
  for (int i = 0; i < 40; ++i) {
    if (i % 2 == 0) {
      EXPECT_EQ(hadd(*idle), 5.0) << i;
    } else {
      EXPECT_EQ(hadd(*running), 2.0) << i;
    }
  }
}

TEST_F(HeuristicTest, HaddDropsActionsThatCannotHelp) {
  // "idle" writes nothing the goal needs; "stuck" needs what nothing makes.
  auto idle = action("idle", {at(end, set(ref(x), true)), ef.make_equals(d, number(1))});
  auto stuck = action(
      "stuck", {at(start, ref(c2)), at(end, set(ref(e1), true)), ef.make_equals(d, number(1))});
  auto p = planner({three_stages(), makes_c1, idle, stuck}, {ref(e1)});
  for (const StringList& option : {StringList{"hmax"}, StringList{"hlandmarks"}}) {
    use(option);
    p->initialize_heuristic();
    EXPECT_EQ(names(*p), (std::vector<std::string>{"a", "b", "idle", "stuck"}));
  }
  use({"hadd"});
  p->initialize_heuristic();
  EXPECT_EQ(names(*p), (std::vector<std::string>{"a", "b"}));
}

// With action sets, the states between two openings are not evaluated: the
// landmarks reached continue from the nearest evaluated ancestor.
TEST_F(HeuristicTest, LandmarksSkipUnevaluatedStates) {
  auto p = planner({three_stages(), makes_c1}, {ref(e1)});
  use({"hlandmarks"});
  p->initialize_heuristic();
  ASSERT_EQ(p->heuristics.size(), 1u);
  auto& landmarks = dynamic_cast<tp::HLandmarks&>(*p->heuristics[0]);
  model::ExpressionFreeVars free_vars(env);
  std::unique_ptr<SearchState<double>> s0(p->initial_state<double>());
  ASSERT_TRUE(landmarks.is_initial_state(*s0));
  double h0 = landmarks(*s0);
  const ActionPtr& b = *p->sorted_actions.rbegin();
  std::unique_ptr<SearchState<double>> s1 = p->get_new_state(s0.get(), b, free_vars, false);
  ASSERT_TRUE(s1);
  std::unique_ptr<SearchState<double>> s2 =
      p->get_new_state(s1.get(), s1->todo.back().front(), free_vars, false);
  ASSERT_TRUE(s2);
  EXPECT_EQ(landmarks.parent_reached(*s2), landmarks.parent_reached(*s1));
  EXPECT_EQ(landmarks(*s2), h0);  // c1 holds, but what it needs was never seen
  // Once the opening is evaluated, its successor continues from it.
  landmarks(*s1);
  EXPECT_NE(landmarks.parent_reached(*s2), landmarks.parent_reached(*s1));
  EXPECT_LT(landmarks(*s2), h0);
}

// Without any fluent the chaining fluents are all there is: every action idle
// is the goal, not a dead end.
TEST_F(HeuristicTest, HMaxWithoutProblemFluents) {
  Planner p(env, problem({action("a", {ef.make_equals(d, number(1))})}, {}, {}, {}), {});
  use({"hmax"});
  p.initialize_heuristic();
  std::unique_ptr<SearchState<double>> s(p.initial_state<double>());
  EXPECT_EQ((*p.heuristics.at(0))(*s), 0.0);
}

// The goals are checked at the plan's end, after the problem's timed
// effects; those after the last step may undo a goal for a while. No
// heuristic may call a state that waits for them a dead end.
TEST_F(HeuristicTest, TimedEffectsAfterTheLastStepAreNoDeadEnd) {
  const std::string text =
      "(define (domain d) (:requirements :durative-actions)"
      " (:predicates (p) (q) (r))"
      " (:durative-action a :parameters () :duration (= ?duration 2)"
      "  :condition (at start (q)) :effect (at end (p))))"
      " (define (problem i) (:domain d) (:init (q) (r) (at 3 (not (q)))"
      "  (at 10 (not (r))) (at 12 (r))) (:goal (and (p) (r))))";
  for (const char* h : {"hadd", "hff", "hmax", "hlandmarks", "hsize", "blind"}) {
    SCOPED_TRACE(h);
    Environment fresh;
    fresh.configuration.set_value("ftp-heuristic", StringList{h});
    std::istringstream in(text);
    auto problem = PddlParser(fresh).parse(in);
    tp::ftp::FtpPlanner planner(fresh, problem, {});
    auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->get_steps().size(), 1u);
    EXPECT_EQ(PlanChecker(fresh, *problem, rational(1, 100)).check(*plan), "");
    auto verdict = TTValidator(fresh, problem).validate(plan);
    EXPECT_TRUE(verdict.valid) << verdict.violation;
  }
}

// A condition at time 0 that fails leaves the planner without an initial
// state: no landmarks are extracted and the actions are not narrowed.
TEST_F(HeuristicTest, NoInitialStateNoLandmarksAndNoNarrowing) {
  auto idle = action("idle", {at(end, set(ref(x), true)), ef.make_equals(d, number(1))});
  std::vector<Node*> statements{at(start, set(ref(c1), false)), at(start, set(ref(x), false)),
                                at(start, ref(c1)), at(end, ref(x))};
  fluents = {c1, x};
  Planner p(env, problem({idle, makes_c1}, fluents, {}, statements), {});
  ASSERT_EQ(p.initial_state<double>(), nullptr);
  use({"hlandmarks", "hadd"});
  p.initialize_heuristic();
  EXPECT_EQ(kinds(p), std::vector<std::string>{kind(typeid(tp::HAdd))});
  EXPECT_EQ(names(p), (std::vector<std::string>{"b", "idle"}));
  EXPECT_EQ(p.solve(), nullptr);
}

// A planner of the problem `read` returns with `heuristics`, and the states
// a short breadth-first walk from its initial state meets (running actions
// at every stage among them).
struct StateWalk {
  template <typename Read>
  StateWalk(Read read, const StringList& heuristics, std::size_t limit) {
    env.configuration.set_value("ftp-heuristic", heuristics);
    planner = std::make_unique<Planner>(env, read(env), Planner::CustomHeuristic{});
    planner->initialize_heuristic();
    model::ExpressionFreeVars free_vars(env);
    states.emplace_back(planner->initial_state<double>());
    for (std::size_t next = 0; next < states.size() && states.size() < limit; ++next) {
      SearchState<double>* s = states[next].get();
      std::vector<std::unique_ptr<SearchState<double>>> children;
      for (const auto& list : s->todo) {
        if (!list.empty())
          children.push_back(planner->get_new_state(s, list.front(), free_vars, false));
      }
      for (const auto& [name, action] : planner->problem()->actions) {
        children.push_back(planner->get_new_state(s, action, free_vars, false));
      }
      for (auto& child : children) {
        if (!child) continue;
        states.push_back(std::move(child));
        parent_of.push_back(next);
      }
    }
  }
  template <typename H>
  H& heuristic() {
    for (const auto& h : planner->heuristics) {
      if (auto* found = dynamic_cast<H*>(h.get())) return *found;
    }
    throw std::logic_error("no such heuristic");
  }
  std::size_t running() const {
    return std::count_if(states.begin(), states.end(),
                         [](const auto& s) { return !s->todo_sizes().empty(); });
  }

  Environment env;
  std::unique_ptr<Planner> planner;
  std::vector<std::unique_ptr<SearchState<double>>> states;
  // The index of each state's parent but the first's.
  std::vector<std::size_t> parent_of{0};
};

// The walk on instance 1 of a competition set.
struct CompetitionStates : StateWalk {
  CompetitionStates(const char* domain, const StringList& heuristics, std::size_t limit)
      : StateWalk(
            [&](Environment& env) {
              const std::string dir = std::string(DRAVO_BENCH_DIR) + "/temporal/" + domain;
              return parse_pddl_files(env, dir + "/domain.pddl", dir + "/instance-1.pddl");
            },
            heuristics, limit) {}
};

const char* const kCompetitionSets[] = {"matchcellar-2011", "satellite-time-simple",
                                        "crewplanning-2008"};

// The walk on a problem of the planning fixtures.
struct FixtureStates : StateWalk {
  FixtureStates(const std::string& folder, const StringList& heuristics, std::size_t limit)
      : StateWalk(
            [&](Environment& env) {
              const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/planning/" + folder;
              return parse_pddl_files(env, dir + "/domain.pddl", dir + "/problem.pddl");
            },
            heuristics, limit) {}
};

// The settle-once evaluation, which starts from the idle actions' chaining
// atoms, against the passes of the reachability analysis, one object for all.
TEST(HeuristicStatesTest, AdditiveSettleOnceEqualsPassesOnCompetitionStates) {
  for (const char* domain : kCompetitionSets) {
    CompetitionStates walk(domain, {"hadd"}, 150);
    auto& hadd = walk.heuristic<tp::HAdd>();
    // All settle-once evaluations first: each starts from what the previous
    // one left, or gives the value kept for the same values and stages.
    std::vector<double> settled;
    for (const auto& s : walk.states) settled.push_back(hadd(*s));
    for (std::size_t i = 0; i < walk.states.size(); ++i) {
      const auto& s = *walk.states[i];
      if (tp::past_plan_end(walk.env.expression_factory, s)) continue;
      EXPECT_EQ(settled[i], hadd(s, true)) << domain << ", state " << i;
    }
    EXPECT_GT(walk.running(), 10u) << domain;
  }
}

// The additive value repaired from an anchor's costs against a full
// evaluation: every state of the walk tried from its parent, as the search
// does, then from anchors at random, far from the states tried, so costs rise
// and fall. A trial puts the anchor's costs back: the anchor tried after its
// successors gives its own value.
void expect_repairs_equal_full_evaluations(StateWalk& walk, const std::string& name) {
  auto& hadd = walk.heuristic<tp::HAdd>();
  auto& f = walk.env.expression_factory;
  auto full = [&](const SearchState<double>& s) { return hadd(s, true); };
  std::set<double> seen;
  for (std::size_t i = 1; i < walk.states.size(); ++i) {
    const auto& s = *walk.states[i];
    const auto& parent = *walk.states[walk.parent_of[i]];
    if (tp::past_plan_end(f, s) || tp::past_plan_end(f, parent)) continue;
    if (walk.parent_of[i] != walk.parent_of[i - 1]) hadd.anchor(parent);
    const double repaired = hadd.repaired_value(s);
    EXPECT_EQ(repaired, full(s)) << name << ", state " << i;
    EXPECT_EQ(hadd.repaired_value(parent), full(parent)) << name << ", state " << i;
    seen.insert(repaired);
  }
  EXPECT_GT(seen.size(), 2u) << name;

  std::vector<const SearchState<double>*> order;
  for (const auto& s : walk.states) {
    if (!tp::past_plan_end(f, *s)) order.push_back(s.get());
  }
  std::mt19937 random(7);
  for (int round = 0; round < 3; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i % 8 == 0) hadd.anchor(*order[(i + order.size() / 2) % order.size()]);
      EXPECT_EQ(hadd.repaired_value(*order[i]), full(*order[i]))
          << name << ", round " << round << ", " << i;
    }
  }
}

TEST(HeuristicStatesTest, RepairedAdditiveValuesEqualFullEvaluations) {
  for (const char* domain : kCompetitionSets) {
    CompetitionStates walk(domain, {"hadd"}, 150);
    expect_repairs_equal_full_evaluations(walk, domain);
  }
}

// Planes taking off and landing: everything a plane's position gave loses its
// cost and takes a dearer one, and the idle literals of the actions started
// are dropped and held again.
TEST(HeuristicStatesTest, RepairedAdditiveValuesEqualFullEvaluationsAsPlanesMove) {
  FixtureStates walk("planes_moving", {"hadd"}, 300);
  EXPECT_GT(walk.running(), 10u);
  expect_repairs_equal_full_evaluations(walk, "planes_moving");
}

// The max heuristic on flags and the landmarks on compiled slot tests, which
// start from the idle actions' chaining fluents and read running actions
// from the todo lists, against the value sets and the evaluated expressions.
TEST(HeuristicStatesTest, CompiledMaxAndLandmarksEqualTheirExpressionForms) {
  for (const char* domain : kCompetitionSets) {
    CompetitionStates walk(domain, {"hmax", "hlandmarks"}, 120);
    auto& hmax = walk.heuristic<tp::HMax>();
    auto& landmarks = walk.heuristic<tp::HLandmarks>();
    ASSERT_TRUE(hmax.on_flags()) << domain;
    ASSERT_TRUE(landmarks.compiled_tests()) << domain;
    std::set<double> seen;
    for (std::size_t i = 0; i < walk.states.size(); ++i) {
      const auto& s = *walk.states[i];
      // Both store the state's reached landmarks; its parent's are stored.
      double counted = landmarks(s);
      EXPECT_EQ(counted, landmarks.value_by_expressions(s)) << domain << ", state " << i;
      if (tp::past_plan_end(walk.env.expression_factory, s)) continue;
      double layers = hmax(s);
      EXPECT_EQ(layers, hmax.value_set_layers(s)) << domain << ", state " << i;
      seen.insert(layers);
    }
    EXPECT_GT(seen.size(), 1u) << domain;
    EXPECT_GT(walk.running(), 10u) << domain;
  }
}

// Timed literals are actions without conditions, as is the start of an
// action that needs nothing: on flags their writes are gathered once, many
// literals writing one atom, and are possible from the first layer on (not at
// the start). The max value on flags against the value sets on every state
// of a walk, where the literals pass, open and close (w) and add, drop and
// add (p) again.
TEST(HeuristicStatesTest, MaxOnFlagsEqualsValueSetsAcrossTimedLiterals) {
  const std::string text =
      "(define (domain d) (:requirements :durative-actions)"
      " (:predicates (p) (q) (r) (w))"
      " (:durative-action a :parameters () :duration (= ?duration 1)"
      "  :condition (and (at start (p)) (over all (w))) :effect (at end (q)))"
      " (:durative-action b :parameters () :duration (= ?duration 2)"
      "  :condition (and) :effect (at end (r))))"
      " (define (problem i) (:domain d) (:init (at 1 (p)) (at 1.5 (p)) (at 2 (p)) (at 3 (w))"
      "  (at 6 (not (w))) (at 8 (w)) (at 9 (not (p))) (at 10 (p)) (at 10.5 (p)))"
      " (:goal (and (q) (r) (p))))";
  StateWalk walk(
      [&](Environment& env) {
        std::istringstream in(text);
        return PddlParser(env).parse(in);
      },
      {"hmax"}, 150);
  auto& hmax = walk.heuristic<tp::HMax>();
  ASSERT_TRUE(hmax.on_flags());
  std::set<double> seen;
  for (std::size_t i = 0; i < walk.states.size(); ++i) {
    const auto& s = *walk.states[i];
    if (tp::past_plan_end(walk.env.expression_factory, s)) continue;
    double layers = hmax(s);
    EXPECT_EQ(layers, hmax.value_set_layers(s)) << "state " << i;
    seen.insert(layers);
  }
  EXPECT_GT(seen.size(), 2u);
  EXPECT_GT(walk.running(), 10u);
}

}  // namespace
}  // namespace dravo::testing
