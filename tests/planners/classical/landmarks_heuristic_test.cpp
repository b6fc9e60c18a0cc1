// Landmark extraction and counting along search paths.

#include "classical_test_support.hpp"

#include "planners/classical/best_first_landmarks.hpp"
#include "planners/classical/best_first_state.hpp"

namespace dravo::testing {
namespace {

class LandmarksTest : public ClassicalTest {
 protected:
  didoror::SearchState* path_state(const std::vector<std::pair<Node*, Node*>>& values,
                                   didoror::SearchState* parent = nullptr) {
    auto* s = new didoror::SearchState(index.size());
    for (const auto& [r, v] : values) s->set_value(index, r, v);
    s->set_parent(parent);
    return s;
  }
  std::set<Node*> as_set(const HLandmarks::LandmarkSet& set) { return {set.begin(), set.end()}; }
};

TEST_F(LandmarksTest, GoalAtomsBecomeLandmarksAndCount) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  Node* r = boolean_fluent("r");
  action("make_p", {at_start(r), set_true(p)});
  action("make_q", {at_start(r), set_true(q)});
  std::vector<std::pair<Node*, Node*>> initial{{p, no()}, {q, no()}, {r, yes()}};
  didoror::HLandmarks h(env, index, {{p, q}}, classical_actions(), path_state(initial));
  EXPECT_EQ(as_set(h.landmarks()), (std::set<Node*>{p, q}));
  EXPECT_EQ(std::set<Node*>(h.goal_landmarks().begin(), h.goal_landmarks().end()),
            (std::set<Node*>{p, q}));
  std::unique_ptr<didoror::SearchState> s0(path_state(initial));
  EXPECT_EQ(h(*s0), 2.0);
}

TEST_F(LandmarksTest, TrueGoalAtomsAreNotChained) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  Node* r = boolean_fluent("r");
  action("make_q", {at_start(r), set_true(q)});
  action("make_r", {set_true(r)});
  std::vector<std::pair<Node*, Node*>> initial{{p, yes()}, {q, no()}, {r, no()}};
  didoror::HLandmarks h(env, index, {{p, q}}, classical_actions(), path_state(initial));
  // r is chained before q; p holds and is sought no achievers.
  EXPECT_EQ(as_set(h.landmarks()), (std::set<Node*>{p, q, r}));
  EXPECT_EQ(h.orderings().count({r, q}), 1u);
  for (const auto& [x, y] : h.orderings()) EXPECT_NE(y, p);
  std::unique_ptr<didoror::SearchState> s0(path_state(initial));
  EXPECT_EQ(h(*s0), 2.0);  // p reached; q and r not
}

TEST_F(LandmarksTest, DisjunctsAreGroupedByPosition) {
  Node* p = boolean_fluent("p");
  Node* r = boolean_fluent("r");
  didoror::HLandmarks h(env, index, {}, {}, path_state({{p, no()}, {r, no()}}));
  Node* q = boolean_fluent("q");
  auto candidates = h.landmarks_from_dnf({{p, q}, {r}});
  ASSERT_EQ(candidates.size(), 2u);
  Node* disjunction = ef.is_or(candidates[0]) ? candidates[0] : candidates[1];
  Node* lone = disjunction == candidates[0] ? candidates[1] : candidates[0];
  ASSERT_TRUE(ef.is_or(disjunction));
  ASSERT_EQ(disjunction->n, 2u);
  std::set<Node*> operands(disjunction->children, disjunction->children + 2);
  EXPECT_EQ(operands.count(r), 1u);
  operands.erase(r);
  EXPECT_EQ((std::set<Node*>{*operands.begin(), lone}), (std::set<Node*>{p, q}));
}

TEST_F(LandmarksTest, CanBeTrue) {
  Node* f = fluent("f", mf.make_integer_type());
  Node* b = boolean_fluent("b");
  didoror::HLandmarks h(env, index, {}, {}, path_state({{f, number(0)}, {b, no()}}));
  ValueSetMap values;
  struct Case {
    ValueSet set;
    bool expected;
  };
  const std::vector<Case> cases = {{{no()}, false},
                                   {{}, false},
                                   {{yes()}, true},
                                   {{yes(), no()}, true},
                                   {{number(1), number(2)}, true}};
  for (const auto& c : cases) {
    values[b] = c.set;
    AllValuesEvaluator evaluator(env, values);
    EXPECT_EQ(h.can_be_true(evaluator, b), c.expected);
  }
}

// p is reached on the path and turns false again: it stays reached, and as a
// goal landmark it counts once more.
TEST_F(LandmarksTest, ReachedLandmarksStayReachedAlongThePath) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  action("make_p", {set_true(p)});
  action("make_q", {set_true(q)});
  didoror::HLandmarks h(env, index, {{p, q}}, classical_actions(),
                        path_state({{p, no()}, {q, no()}}));
  std::unique_ptr<didoror::SearchState> s0(path_state({{p, no()}, {q, no()}}));
  std::unique_ptr<didoror::SearchState> s1(path_state({{p, yes()}, {q, no()}}, s0.get()));
  std::unique_ptr<didoror::SearchState> s2(path_state({{p, no()}, {q, no()}}, s1.get()));
  EXPECT_EQ(h(*s0), 2.0);
  EXPECT_EQ(h(*s1), 1.0);
  EXPECT_EQ(h(*s2), 2.0);  // q unreached, p reached but false and needed by the goal
}

// The search hands out one object for one stored state after another, and
// other objects for the same stored state: the reached landmarks go with the
// stored state's number. r must be reached before q.
TEST_F(LandmarksTest, ReachedLandmarksFollowTheStoredStateNotTheObject) {
  Node* q = boolean_fluent("q");
  Node* r = boolean_fluent("r");
  action("make_q", {at_start(r), set_true(q)});
  action("make_r", {set_true(r)});
  didoror::HLandmarks h(env, index, {{q}}, classical_actions(), path_state({{q, no()}, {r, no()}}));
  std::unique_ptr<didoror::SearchState> s0(path_state({{q, no()}, {r, no()}}));
  EXPECT_EQ(h(*s0), 2.0);
  std::unique_ptr<didoror::SearchState> view(path_state({{q, no()}, {r, yes()}}, s0.get()));
  view->set_stored_number(1);
  EXPECT_EQ(h(*view), 1.0);
  view->override_value(index, r, no());
  view->set_stored_number(2);
  EXPECT_EQ(h(*view), 2.0);
  // A child of stored state 1, generated from another view of it.
  std::unique_ptr<didoror::SearchState> other(path_state({{q, no()}, {r, yes()}}, s0.get()));
  other->set_stored_number(1);
  // q is reached only if r was reached before it, on the path.
  std::unique_ptr<didoror::SearchState> child(path_state({{q, yes()}, {r, yes()}}, other.get()));
  EXPECT_EQ(h(*child), 0.0);
}

// An unbounded counter: the exploration for an unreachable landmark ends at
// the value limit instead of running for ever.
TEST_F(LandmarksTest, ExtractionEndsOnUnboundedNumbers) {
  Node* c = fluent("c", mf.make_integer_type());
  Node* p = boolean_fluent("p");
  action("inc", {at_end(assign(c, ef.make_plus(c, number(1))))});
  didoror::HLandmarks h(env, index, {{p}}, classical_actions(),
                        path_state({{c, number(0)}, {p, no()}}));
  EXPECT_EQ(as_set(h.landmarks()), (std::set<Node*>{p}));
}

}  // namespace
}  // namespace dravo::testing
