// The heuristic base, the custom heuristic and the additive and FF
// heuristics on small ground tasks.

#include "classical_test_support.hpp"

#include "planners/classical/ff_heuristic.hpp"

namespace dravo::testing {
namespace {

// Exposes what the last evaluation recorded.
class ProbeFF : public HFF {
 public:
  using HAdd::best_goal;
  using HFF::HFF;
};

class HeuristicsTest : public ClassicalTest {
 protected:
  using Goal = DnfCondition;

  double hadd(const Goal& goal, const SearchState& s) {
    HAdd h(env, index, goal, classical_actions());
    return h(s);
  }
  double hff(const Goal& goal, const SearchState& s) {
    HFF h(env, index, goal, classical_actions());
    return h(s);
  }
  std::set<std::string> names(const HAdd::ActionSet& set) {
    std::set<std::string> result;
    for (const auto& a : set) result.insert(a->name());
    return result;
  }
};

TEST_F(HeuristicsTest, WeightIsReadAtEveryCallAndCustomValuesPassUnchanged) {
  Node* p = boolean_fluent("p");
  FluentIndex seen;
  FluentIndex given = index;
  HCustom custom(env, given, [&](const SearchState* s, const FluentIndex& i) {
    seen = i;
    return s->value(0) == ef.make_boolean_constant(true) ? -1.0 : 3.7;
  });
  given.clear();
  EXPECT_EQ(custom(state({{p, yes()}})), -1.0);
  EXPECT_EQ(custom(state({{p, no()}})), 3.7);
  EXPECT_EQ(seen, index);

  EXPECT_EQ(custom.weight(), 0.5);
  env.configuration.set_value("weight", 0.8);
  EXPECT_EQ(custom.weight(), 0.8);
}

TEST_F(HeuristicsTest, GoalsThatHoldOrCannotBeReached) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  Node* x = fluent("x", mf.make_integer_type(integer(0), integer(9)));
  action("make_p", {set_true(p)});
  auto s = state({{p, no()}, {q, no()}, {x, number(0)}});
  struct Case {
    const char* what;
    Goal goal;
    double expected;
    bool ff_too = true;
  };
  const std::vector<Case> cases = {
      {"empty goal", {}, 0.0},
      {"goal holds", {{ef.make_not(q)}}, 0.0},
      {"nothing adds q", {{q}}, -1.0},
      // No action supports it, so the relaxed plan is empty.
      {"false comparison costs one", {{ef.make_gt(x, number(3))}}, 1.0, false},
      {"cheapest disjunct", {{q}, {p}}, 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hadd(c.goal, s), c.expected) << c.what;
    if (c.ff_too) {
      EXPECT_EQ(hff(c.goal, s), c.expected) << c.what;
    }
  }

  // The empty goal is answered before anything is evaluated or collected.
  HAdd h(env, index, {}, classical_actions());
  EXPECT_EQ(h(s, true), 0.0);
  EXPECT_TRUE(h.reachable().empty());
}

TEST_F(HeuristicsTest, FFCountsOneActionAddingTwoGoalsOnce) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  Node* r = boolean_fluent("r");
  Node* s1 = boolean_fluent("s");
  action("add_p", {at_start(r), set_true(p)});
  action("add_q", {at_start(r), set_true(q)});
  action("add_both", {at_start(s1), set_true(p), set_true(q)});
  Goal goal{{p, q}};
  // Only r holds: two actions.
  auto two = state({{p, no()}, {q, no()}, {r, yes()}, {s1, no()}});
  EXPECT_EQ(hadd(goal, two), 2.0);
  EXPECT_EQ(hff(goal, two), 2.0);
  // Only s holds: one action adds both.
  auto one = state({{p, no()}, {q, no()}, {r, no()}, {s1, yes()}});
  EXPECT_EQ(hadd(goal, one), 2.0);
  EXPECT_EQ(hff(goal, one), 1.0);
}

TEST_F(HeuristicsTest, TiesBetweenGoalDisjunctsKeepTheLowerIndex) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  action("add_p", {set_true(p)});
  action("add_q", {set_true(q)});
  auto s = state({{p, no()}, {q, no()}});
  for (const Goal& goal : {Goal{{q}, {p}}, Goal{{p}, {q}}}) {
    ProbeFF h(env, index, goal, classical_actions());
    EXPECT_EQ(h(s), 1.0);
    EXPECT_EQ(h.best_goal(), 0u);
  }
}

// Supporters of an earlier state must not be followed: here they form the
// cycle p <- a <- q <- b <- p.
TEST_F(HeuristicsTest, EveryEvaluationEqualsAFreshOne) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  Node* r = boolean_fluent("r");
  action("a", {at_start(q), set_true(p)});
  action("b", {at_start(p), set_true(q)});
  action("c", {at_start(r), set_true(q)});
  Goal goal{{p}};
  HFF reused(env, index, goal, classical_actions());
  const std::vector<SearchState> walk = {
      state({{p, yes()}, {q, no()}, {r, no()}}), state({{p, no()}, {q, yes()}, {r, no()}}),
      state({{p, no()}, {q, no()}, {r, yes()}}), state({{p, yes()}, {q, no()}, {r, no()}}),
      state({{p, no()}, {q, no()}, {r, yes()}}), state({{p, no()}, {q, no()}, {r, no()}})};
  const std::vector<double> expected = {0.0, 1.0, 2.0, 0.0, 2.0, -1.0};
  for (std::size_t i = 0; i < walk.size(); ++i) {
    EXPECT_EQ(reused(walk[i]), expected[i]) << "state " << i;
    EXPECT_EQ(hff(goal, walk[i]), expected[i]) << "state " << i;
  }
}

// b's condition is one atom before normal form but reads not x and not y
// after it: the improvement of not x by a must wake b.
TEST_F(HeuristicsTest, ActionsWakeOnTheAtomsOfTheirNormalForm) {
  Node* x = boolean_fluent("x");
  Node* y = boolean_fluent("y");
  Node* z = boolean_fluent("z");
  action("a", {at_end(assign(x, no()))});
  action("b", {at_start(ef.make_not(ef.make_and(x, y))), set_true(z)});
  Goal goal{{z}};
  auto s = state({{x, yes()}, {y, yes()}, {z, no()}});
  HAdd h(env, index, goal, classical_actions());
  EXPECT_EQ(h(s, true), 2.0);
  EXPECT_EQ(names(h.reachable()), (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(hff(goal, s), 2.0);
}

TEST_F(HeuristicsTest, ReachableAndUsefulActions) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  Node* r = boolean_fluent("r");
  Node* u = boolean_fluent("u");
  Node* v = boolean_fluent("v");
  action("get_q", {set_true(q)});
  action("q_to_p", {at_start(q), set_true(p)});
  action("get_u", {set_true(u)});                // reachable, writes nothing the goal needs
  action("r_to_p", {at_start(r), set_true(p)});  // useful, never applicable
  action("v_to_u", {at_start(v), set_true(u)});  // neither
  // A number the goal needs through a condition, set to another number: what
  // sets that one is useful; what sets a number only an effect on an unneeded
  // fluent reads is not.
  auto numbers = mf.make_integer_type(integer(0), integer(9));
  Node* n = fluent("n", numbers);
  Node* m = fluent("m", numbers);
  Node* k = fluent("k", numbers);
  Node* w = fluent("w", numbers);
  action("n_to_p", {at_start(ef.make_ge(n, number(1))), set_true(p)});
  action("m_to_n", {at_end(assign(n, m)), at_end(assign(k, w))});
  action("set_m", {at_end(assign(m, number(4)))});  // useful through the value
  action("set_w", {at_end(assign(w, number(4)))});  // neither useful nor needed
  HAdd h(env, index, {{p}}, classical_actions());
  EXPECT_EQ(h(state({{p, no()},
                     {q, no()},
                     {r, no()},
                     {u, no()},
                     {v, no()},
                     {n, number(0)},
                     {m, number(0)},
                     {k, number(0)},
                     {w, number(0)}}),
              true),
            2.0);
  EXPECT_EQ(names(h.reachable()), (std::set<std::string>{"get_q", "q_to_p", "get_u", "m_to_n",
                                                         "set_m", "set_w", "n_to_p"}));
  EXPECT_EQ(names(h.useful_actions()),
            (std::set<std::string>{"get_q", "q_to_p", "r_to_p", "n_to_p", "m_to_n", "set_m"}));
}

}  // namespace
}  // namespace dravo::testing
