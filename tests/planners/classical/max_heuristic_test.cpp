// The max heuristic over value sets, its best-first variant and the limit on
// value sets of fluents without a finite domain.

#include "classical_test_support.hpp"

#include <memory>
#include <sstream>

#include "parsers/pddl_parser.hpp"
#include "planners/classical/best_first_max.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/best_first_state.hpp"
#include "plans/expression_evaluator.hpp"

namespace dravo::testing {
namespace {

class MaxTest : public ClassicalTest {
 protected:
  // Builds a fresh HMax on each call, so it sees every fluent and action declared in the test up
  // to that point.
  double hmax(const std::vector<Node*>& goals, const SearchState& s) {
    HMax h(env, index, goals, classical_actions());
    return h(s);
  }
};

TEST_F(MaxTest, LayersUntilTheGoalsArePossible) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  Node* r = boolean_fluent("r");
  Node* u = boolean_fluent("u");
  action("make_p", {set_true(p)});
  action("p_to_q", {at_start(p), set_true(q)});
  action("make_r", {set_true(r)});
  auto s = state({{p, no()}, {q, no()}, {r, no()}, {u, no()}});
  // The goal list is a conjunction valued by relaxed layers: q needs make_p in layer 1 and p_to_q
  // in layer 2, so 2. p and r both appear in layer 1, so 1. A goal that already holds costs 0, and
  // u, which no action writes, gives -1.
  EXPECT_EQ(hmax({}, s), 0.0);
  EXPECT_EQ(hmax({ef.make_not(q)}, s), 0.0);
  EXPECT_EQ(hmax({q}, s), 2.0);
  EXPECT_EQ(hmax({p, r}, s), 1.0);
  EXPECT_EQ(hmax({u}, s), -1.0);
  // A state without values (over an index without entries) is a dead end.
  FluentIndex no_slots;
  // The goal is built over the full actions but evaluated against an empty index, so the state has
  // no slots, the heuristic reports -1 and no value sets come back.
  HMax h(env, no_slots, {q}, classical_actions());
  EXPECT_EQ(h(SearchState(0, 0)), -1.0);
  EXPECT_TRUE(h.assignments(SearchState(0, 0)).empty());
}

TEST_F(MaxTest, BoundedCounterGrowsToItsBoundThenStops) {
  Node* c = fluent("c", mf.make_integer_type(integer(0), integer(3)));
  Node* p = boolean_fluent("p");
  action("inc", {at_end(assign(c, ef.make_plus(c, number(1))))});
  auto s = state({{c, number(0)}, {p, no()}});
  // c starts at 0 and each layer lets inc add the next value, so c == 3 is first possible after 3
  // layers. The type's upper bound of 3 stops the set there, and p, never written, stays
  // unreachable.
  EXPECT_EQ(hmax({ef.make_equals(c, number(3))}, s), 3.0);
  EXPECT_EQ(hmax({p}, s), -1.0);
  HMax h(env, index, {p}, classical_actions());
  auto sets = h.assignments(s);
  EXPECT_EQ(sets[c], (ValueSet{number(0), number(1), number(2), number(3)}));
}

TEST_F(MaxTest, OwnValueWidensOnlyInTheLayeredValue) {
  Node* f = boolean_fluent("f");
  action("keep", {at_end(assign(f, f))});
  auto s = state({{f, no()}});
  // Goal f is charged one layer, yet assignments reports f's set as only {false}: the
  // self-assignment in keep adds no new value to f's set.
  EXPECT_EQ(hmax({f}, s), 1.0);
  HMax h(env, index, {f}, classical_actions());
  EXPECT_EQ(h.assignments(s)[f], (ValueSet{no()}));
}

TEST_F(MaxTest, BestFirstVariantChargesUnmetGoalsAndLandmarks) {
  Node* a = boolean_fluent("a");
  Node* b = boolean_fluent("b");
  Node* c = boolean_fluent("c");
  Node* g = boolean_fluent("g");
  action("make_a", {set_true(a)});
  action("make_b", {at_start(a), set_true(b)});
  action("make_c", {at_start(b), set_true(c)});
  auto actions_view = classical_actions();

  didoror::SearchState s(index.size());
  for (auto [r, v] :
       std::vector<std::pair<Node*, Node*>>{{a, no()}, {b, no()}, {c, no()}, {g, yes()}}) {
    s.set_value(index, r, v);
  }
  // Two goals, one holding, no landmarks, max value 3.
  std::vector<Node*> goals{c, g};
  std::vector<Node*> none;
  // The expected 103 is 100 for the one unmet goal c plus the max value 3, the chain make_a,
  // make_b, make_c; g holds and costs nothing.
  didoror::HMax first(env, index, goals, none, actions_view);
  EXPECT_EQ(first(s), 103.0);

  // One unmet goal, three landmarks of which two are achieved, max value 1.
  std::vector<Node*> one_goal{a};
  std::vector<Node*> landmarks{a, b, c};
  // Slots 0 and 2 mark landmarks a and c as achieved, so b is the only one left. The expected 201
  // is 100 for unmet goal a, plus 100 for b, plus max value 1.
  s.set_landmark_achieved(0);
  s.set_landmark_achieved(2);
  didoror::HMax second(env, index, one_goal, landmarks, actions_view);
  EXPECT_EQ(second(s), 201.0);
  // Goal states and dead ends are answered as they are.
  std::vector<Node*> holds{g};
  // With the only goal g already true the result is 0, even though landmark b is unachieved.
  EXPECT_EQ(didoror::HMax(env, index, holds, landmarks, actions_view)(s), 0.0);
}

// An unbounded counter never stops growing: the limit ends the relaxation
// with the layers done, not a dead end.
TEST_F(MaxTest, UnboundedSetsStopAtTheLimit) {
  Node* c = fluent("c", mf.make_integer_type());
  Node* p = boolean_fluent("p");
  action("inc", {at_end(assign(c, ef.make_plus(c, number(1))))});
  auto s = state({{c, number(0)}, {p, no()}});
  // c has no upper bound, so its set would grow with every layer. The result is expected above 0
  // rather than -1, and c's set ends just past kValueLimit.
  double value = hmax({p}, s);
  EXPECT_GT(value, 0.0);
  HMax h(env, index, {p}, classical_actions());
  EXPECT_GT(h.assignments(s)[c].size(), RelaxedEffects::kValueLimit);
}

TEST_F(MaxTest, FiniteDomainsNeverTriggerTheLimit) {
  // top is twice kValueLimit, yet the bounded domain lets c's set grow all the way to top. The
  // goal c == top therefore costs exactly top layers.
  const long top = 2 * static_cast<long>(RelaxedEffects::kValueLimit);
  Node* c = fluent("c", mf.make_integer_type(integer(0), integer(top)));
  action("inc", {at_end(assign(c, ef.make_plus(c, number(1))))});
  EXPECT_EQ(hmax({ef.make_equals(c, number(top))}, state({{c, number(0)}})),
            static_cast<double>(top));
}

// Grounded gripper: every condition, goal and effect is a literal, so the
// heuristic works on flags; value_set_layers runs the value-set relaxation.
// Both agree on every state of a walk.
TEST(MaxLiteralTask, FlagsAndValueSetsGiveTheSameLayers) {
  const char* text = R"(
(define (domain gripper) (:requirements :strips :typing :durative-actions)
 (:types room ball gripper)
 (:predicates (at-robby ?r - room) (at-ball ?b - ball ?r - room) (free ?g - gripper)
              (carry ?b - ball ?g - gripper))
 (:durative-action move :parameters (?from ?to - room) :duration (= ?duration 1)
  :condition (at start (at-robby ?from))
  :effect (and (at start (not (at-robby ?from))) (at end (at-robby ?to))))
 (:durative-action pick :parameters (?b - ball ?r - room ?g - gripper) :duration (= ?duration 1)
  :condition (and (at start (at-ball ?b ?r)) (at start (at-robby ?r)) (at start (free ?g)))
  :effect (and (at start (not (at-ball ?b ?r))) (at start (not (free ?g))) (at end (carry ?b ?g))))
 (:durative-action drop :parameters (?b - ball ?r - room ?g - gripper) :duration (= ?duration 1)
  :condition (and (at start (carry ?b ?g)) (at start (at-robby ?r)))
  :effect (and (at start (not (carry ?b ?g))) (at end (at-ball ?b ?r)) (at end (free ?g)))))
(define (problem three) (:domain gripper)
 (:objects a b - room left right - gripper b1 b2 b3 - ball)
 (:init (at-robby a) (free left) (free right) (at-ball b1 a) (at-ball b2 a) (at-ball b3 a))
 (:goal (and (at-ball b1 b) (at-ball b2 b) (at-ball b3 b) (at-robby a))))
)";
  Environment env;
  std::istringstream in(text);
  auto problem = PddlParser(env).parse(in);
  // The blind heuristic is chosen because the planner here only supplies its ground index, goal
  // conditions, actions and apply.
  env.configuration.set_value("didoror-heuristic", "blind");
  didoror::DIdororPlanner planner(env, problem, 0, nullptr);
  const auto& index = planner.state_variables();
  // The problem's goals, and each literal of each state variable alone.
  std::vector<std::vector<Node*>> goal_sets{planner.goal_conditions()};
  for (const auto& [reference, slot] : index) {
    goal_sets.push_back({reference});
    goal_sets.push_back({env.expression_factory.make_not(reference)});
  }
  std::vector<std::unique_ptr<HMax>> heuristics;
  for (const auto& goals : goal_sets) {
    heuristics.push_back(std::make_unique<HMax>(env, index, goals, planner.classical_actions()));
  }

  std::vector<std::unique_ptr<didoror::SearchState>> walk;
  walk.emplace_back(planner.initial_state());
  unsigned long seed = 7;
  std::set<double> seen;
  for (int step = 0; step < 30; ++step) {
    didoror::SearchState* s = walk.back().get();
    for (std::size_t g = 0; g < heuristics.size(); ++g) {
      double h = (*heuristics[g])(*s);
      // The value from the literal path must match value_set_layers on the same state, at every
      // step of the walk.
      EXPECT_EQ(h, heuristics[g]->value_set_layers(*s)) << "step " << step << ", goal set " << g;
      seen.insert(h);
    }
    std::vector<std::unique_ptr<didoror::SearchState>> next;
    // classical_actions is read through a const reference while apply takes a mutable action,
    // hence the cast.
    for (auto& a : const_cast<std::vector<ClassicalAction>&>(planner.classical_actions())) {
      ExpressionEvaluator evaluator(env, index, *s);
      // apply yields null when the action is not applicable in s; each successor it returns is
      // owned by a unique_ptr.
      if (auto* successor = planner.apply(a, s, evaluator)) next.emplace_back(successor);
    }
    ASSERT_FALSE(next.empty());
    // A fixed-seed linear congruential step picks one successor from the high bits, so the walk is
    // the same on every run.
    seed = seed * 6364136223846793005UL + 1442695040888963407UL;
    walk.push_back(std::move(next[(seed >> 33) % next.size()]));
  }
  // Across all goal sets and all 30 steps, the values met are exactly 0 through 3, with no dead
  // end.
  EXPECT_EQ(seen, (std::set<double>{0, 1, 2, 3})) << "the walk meets goals at 0 to 3 layers";
}

TEST(BestFirstStateTest, StatesAreTheirValues) {
  Environment env;
  auto& ef = env.expression_factory;
  didoror::SearchState a(2), b(2), parent(2);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(a.last_action(), nullptr);
  EXPECT_TRUE(a.achieved_landmarks().empty());
  FluentIndex index;
  auto boolean = env.model_factory->make_boolean_type();
  for (const char* name : {"x", "y"}) {
    index.emplace(
        ef.make_fluent_reference(env.model_factory->make_fluent(name, boolean, {}, {}), {}),
        index.size());
  }
  for (auto* s : {&a, &b}) {
    // Both states get x true and y false, because only slot 0 is given true.
    for (const auto& [r, slot] : index) s->set_value(index, r, ef.make_boolean_constant(slot == 0));
  }
  b.set_g(7);
  b.set_parent(&parent);
  b.set_landmark_achieved(3);
  // Marking landmark 3 twice records it once.
  b.set_landmark_achieved(3);
  EXPECT_EQ(b.achieved_landmarks().size(), 1u);
  // b differs from a in g, parent and achieved landmarks, yet hashes and compares equal, so those
  // fields play no part in either.
  EXPECT_EQ(didoror::SSHasher()(&a), didoror::SSHasher()(&b));
  EXPECT_TRUE(didoror::SSEquality()(&a, &b));
}

}  // namespace
}  // namespace dravo::testing
