// The additive heuristic against a plain fixpoint: repeat "every action lowers
// what it adds to its cost plus its cheapest disjunct" until nothing changes.
// Its propagations (settle-once and the repairs from an anchor's costs for
// the value, passes for the reachability analysis and FF) must give exactly
// the fixpoint's goal price, on hand-made tasks with ties and cycles and on
// generated ones, evaluation after evaluation on one heuristic object; FF's
// passes, which stop early, the relaxed plan of all of them.

#include "classical_test_support.hpp"

#include <deque>
#include <random>

#include "planners/classical/ff_heuristic.hpp"
#include "plans/expression_evaluator.hpp"

namespace dravo::testing {
namespace {

// FF whose relaxed plan can also be read after an evaluation that runs every
// pass (one that collects the reachable actions never stops early).
class FullFF : public HFF {
 public:
  using HFF::HFF;
  double after_every_pass(const SearchState& state) {
    double h = HAdd::operator()(state, true);
    return h == 0.0 || h == kDeadEnd ? h : relaxed_plan_cost();
  }
};

class AdditiveFixpointTest : public ClassicalTest {
 protected:
  // The goal price of the plain fixpoint from the seeds HAdd gives `s`.
  double reference(HAdd& h, const DnfCondition& goal, const SearchState& s) {
    if (goal.empty()) return 0.0;
    ExpressionEvaluator evaluator(env, index, s);
    HAdd::AtomCosts costs = h.initial_predicates_cost(s, evaluator);
    auto relaxed = classical_actions();
    for (bool changed = true; changed;) {
      changed = false;
      for (auto& a : relaxed) {
        auto [k, price] = HAdd::cost(costs, a.dnf_condition());
        if (price < 0.0) continue;
        double v = a.cost() + price;
        for (Node* atom : a.predicates_added(false)) {
          auto [entry, inserted] = costs.emplace(atom, v);
          if (!inserted && entry->second <= v) continue;
          entry->second = v;
          changed = true;
        }
      }
    }
    return HAdd::cost(costs, goal).second;
  }

  // Every state, in order, on one additive and one FF object, against the
  // fixpoint and against the passes of the reachability analysis.
  void check(const DnfCondition& goal, const std::deque<SearchState>& states,
             const std::string& what) {
    HAdd settled(env, index, goal, classical_actions());
    HAdd passes(env, index, goal, classical_actions());
    // Each state made the anchor in turn, repaired from the one before; every
    // state tried from the first one's costs, which each trial puts back.
    HAdd repaired(env, index, goal, classical_actions());
    HAdd tried(env, index, goal, classical_actions());
    if (!states.empty()) tried.anchor(states.front());
    HFF ff(env, index, goal, classical_actions());
    FullFF full(env, index, goal, classical_actions());
    for (std::size_t i = 0; i < states.size(); ++i) {
      double expected = reference(settled, goal, states[i]);
      double value = settled(states[i]);
      EXPECT_EQ(value, expected) << what << ", state " << i;
      EXPECT_EQ(passes(states[i], true), expected) << what << ", state " << i;
      EXPECT_EQ(repaired.repaired_value(states[i]), expected) << what << ", state " << i;
      EXPECT_EQ(tried.repaired_value(states[i]), expected) << what << ", state " << i;
      // FF agrees on dead ends, and its relaxed plan is no costlier than the
      // sum (a comparison that fails costs 1 but has no supporter).
      double relaxed_plan = ff(states[i]);
      EXPECT_EQ(relaxed_plan == Heuristic::kDeadEnd, expected == Heuristic::kDeadEnd)
          << what << ", state " << i;
      EXPECT_LE(relaxed_plan, expected) << what << ", state " << i;
      // FF stops its passes once the goal's costs are final: the relaxed
      // plan is the one every pass gives.
      EXPECT_EQ(relaxed_plan, full.after_every_pass(states[i])) << what << ", state " << i;
    }
  }

  Node* literal(Node* fluent, bool positive) { return positive ? fluent : ef.make_not(fluent); }
};

TEST_F(AdditiveFixpointTest, HandMadeTasks) {
  Node* a = boolean_fluent("a");
  Node* b = boolean_fluent("b");
  Node* c = boolean_fluent("c");
  Node* d = boolean_fluent("d");
  Node* g = boolean_fluent("g");
  Node* u = boolean_fluent("u");  // nothing adds it
  Node* e = boolean_fluent("e");
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  Node* x = fluent("x", mf.make_integer_type(integer(0), integer(9)));
  // g is found first through an expensive action (three atoms of cost 1:
  // 4), and only later through a longer chain that costs less (3). Two
  // actions add c at equal cost, and d is added by a cycle through itself.
  action("make_a", {set_true(a)});
  action("make_b", {set_true(b)});
  action("make_c_from_a", {at_start(a), set_true(c)});
  action("make_c_from_b", {at_start(b), set_true(c)});
  action("expensive_g",
         {at_start(a), at_start(b), at_start(ef.make_gt(x, number(5))), set_true(g)});
  action("cheap_g", {at_start(c), set_true(g)});
  action("cycle_d", {at_start(ef.make_or(d, g)), set_true(d)});
  // Needs no atom although its condition has one: usable from the start.
  action("free_a", {at_start(ef.make_or(b, ef.make_and(std::vector<Node*>{}))), set_true(a)});
  // p and q make each other, and only e leads into them: once e is gone,
  // each offers the other a cost that is no longer there.
  action("p_from_e", {at_start(e), set_true(p)});
  action("q_from_p", {at_start(p), set_true(q)});
  action("p_from_q", {at_start(q), set_true(p)});

  auto none = state({{a, no()},
                     {b, no()},
                     {c, no()},
                     {d, no()},
                     {g, no()},
                     {u, no()},
                     {e, no()},
                     {p, no()},
                     {q, no()},
                     {x, number(0)}});
  auto some = state({{a, yes()},
                     {b, no()},
                     {c, no()},
                     {d, no()},
                     {g, no()},
                     {u, no()},
                     {e, yes()},
                     {p, no()},
                     {q, no()},
                     {x, number(7)}});
  const std::deque<SearchState> walk = {none, some, none, some};
  struct Case {
    const char* what;
    DnfCondition goal;
    std::vector<double> values;  // on none and some
  };
  const std::vector<Case> cases = {
      {"cheaper path found later", {{g}}, {3.0, 2.0}},
      {"disjunct ties", {{c}, {a, b}}, {2.0, 1.0}},
      {"cycle", {{d}}, {4.0, 3.0}},
      {"sum over a conjunct", {{c, d, ef.make_not(g)}}, {6.0, 4.0}},
      {"a comparison that fails costs 1", {{ef.make_gt(x, number(5)), a}}, {2.0, 0.0}},
      {"unreachable disjunct", {{u, a}, {b}}, {1.0, 1.0}},
      {"dead end", {{u}}, {-1.0, -1.0}},
      {"a cycle cut off from its way in", {{q}}, {-1.0, 2.0}},
  };
  for (const auto& c : cases) {
    check(c.goal, walk, c.what);
    HAdd h(env, index, c.goal, classical_actions());
    EXPECT_EQ(h(none), c.values[0]) << c.what;
    EXPECT_EQ(h(some), c.values[1]) << c.what;
  }
}

// FF's passes stop once the chosen goal disjunct's costs can fall no more.
// Here g costs 4 after two passes (through three atoms each made by its own
// action) and 3 after the third (a chain of three actions), and the
// disjunct p and q is final at 4 after two passes: stopping at the second
// pass would give relaxed plans of 4 actions.
TEST_F(AdditiveFixpointTest, FFStopsOnlyOnceTheGoalCostsAreFinal) {
  Node* a = boolean_fluent("a");
  Node* b = boolean_fluent("b");
  Node* c = boolean_fluent("c");
  Node* e = boolean_fluent("e");
  Node* g = boolean_fluent("g");
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  action("make_a", {set_true(a)});
  action("make_b", {set_true(b)});
  action("make_e", {set_true(e)});
  action("expensive_g", {at_start(a), at_start(b), at_start(e), set_true(g)});
  action("make_c", {at_start(a), set_true(c)});
  action("cheap_g", {at_start(c), set_true(g)});
  action("make_p", {at_start(a), set_true(p)});
  action("make_q", {at_start(b), set_true(q)});
  auto none = state({{a, no()}, {b, no()}, {c, no()}, {e, no()}, {g, no()}, {p, no()}, {q, no()}});
  for (const DnfCondition& goal : {DnfCondition{{g}}, DnfCondition{{p, q}, {g}}}) {
    HFF ff(env, index, goal, classical_actions());
    EXPECT_EQ(ff(none), 3.0);
    EXPECT_EQ(ff(none), 3.0) << "evaluated again";
    check(goal, {none}, "goal of " + std::to_string(goal.size()) + " disjuncts");
  }
}

// Evaluations look only at the slots whose value can give a starting cost to an atom that a
// condition or the goal reads: one read only in its negation, one only by
// the goal, an object-valued one through equalities with objects. Slots
// nothing reads must not change a value, whatever they hold.
TEST_F(AdditiveFixpointTest, EverySlotAnAtomReadsSeedsIt) {
  auto loc = mf.make_user_type("loc");
  auto l1 = mf.make_instance("l1", loc), l2 = mf.make_instance("l2", loc),
       l3 = mf.make_instance("l3", loc);
  types = {loc};
  objects = {l1, l2, l3};
  Node* a = boolean_fluent("a");
  Node* b = boolean_fluent("b");
  Node* g = boolean_fluent("g");
  Node* pos = fluent("pos", loc);
  Node* unread = boolean_fluent("unread");
  Node* unread_pos = fluent("unread_pos", loc);
  Node* at_l2 = ef.make_equals(pos, ref(l2));
  action("leave_a", {at_start(ef.make_not(a)), set_true(b)});
  action("drive", {at_start(ef.make_equals(pos, ref(l1))), at_end(assign(pos, ref(l2)))});
  action("finish", {at_start(at_l2), at_start(b), set_true(g)});
  std::deque<SearchState> states;
  for (Node* place : {ref(l1), ref(l2), ref(l3)}) {
    for (Node* truth : {yes(), no()}) {
      add_state(
          states,
          {{a, truth}, {b, no()}, {g, truth}, {pos, place}, {unread, truth}, {unread_pos, place}});
    }
  }
  for (const DnfCondition& goal :
       {DnfCondition{{g}}, DnfCondition{{at_l2, ef.make_not(a)}}, DnfCondition{{g, b}, {at_l2}}}) {
    check(goal, states, "goal of " + std::to_string(goal.size()) + " disjuncts");
  }
  HAdd h(env, index, {{g}}, classical_actions());
  // From l1 with a and g false: drive, leave_a, finish.
  EXPECT_EQ(h(states[0]), 0.0) << "g holds";
  EXPECT_EQ(h(states[1]), 3.0);
  EXPECT_EQ(h(states[5]), Heuristic::kDeadEnd) << "at l3 nothing drives to l2";
}

// Random tasks over Boolean fluents and one number: conditions of literals,
// disjunctions and a comparison, one or two effects, goals of one or two
// disjuncts. Unit costs make ties common.
TEST_F(AdditiveFixpointTest, GeneratedTasks) {
  std::mt19937 random(2024);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  auto coin = [&]() { return pick(2) == 0; };
  for (int task = 0; task < 60; ++task) {
    fluents.clear();
    actions.clear();
    index.clear();
    std::vector<Node*> bools;
    for (int i = 0; i < 9; ++i)
      bools.push_back(boolean_fluent(std::string("p").append(std::to_string(i))));
    Node* x = fluent("x", mf.make_integer_type(integer(0), integer(9)));
    auto random_literal = [&]() -> Node* {
      if (pick(12) == 0) return ef.make_gt(x, number(static_cast<long>(pick(9))));
      return literal(bools[pick(bools.size())], pick(4) != 0);
    };
    auto random_condition = [&]() -> Node* {
      if (pick(4) == 0) return ef.make_or(random_literal(), random_literal());
      return random_literal();
    };
    std::size_t n_actions = 4 + pick(14);
    for (std::size_t i = 0; i < n_actions; ++i) {
      std::vector<Node*> statements;
      for (std::size_t k = pick(4); k > 0; --k) statements.push_back(at_start(random_condition()));
      std::size_t first = pick(bools.size());
      statements.push_back(at_end(assign(bools[first], coin() ? yes() : no())));
      if (coin()) {
        std::size_t second = (first + 1 + pick(bools.size() - 1)) % bools.size();
        statements.push_back(at_end(assign(bools[second], coin() ? yes() : no())));
      }
      action(std::string("a").append(std::to_string(i)), statements);
    }
    DnfCondition goal;
    for (std::size_t k = 1 + pick(2); k > 0; --k) {
      auto& conjunct = goal.emplace_back();
      for (std::size_t j = 1 + pick(3); j > 0; --j) conjunct.insert(random_literal());
    }
    std::deque<SearchState> states;
    for (int i = 0; i < 5; ++i) {
      std::vector<std::pair<Node*, Node*>> values;
      for (Node* p : bools) values.emplace_back(p, pick(3) == 0 ? yes() : no());
      values.emplace_back(x, number(static_cast<long>(pick(10))));
      add_state(states, values);
    }
    check(goal, states, "task " + std::to_string(task));
  }
}

}  // namespace
}  // namespace dravo::testing
