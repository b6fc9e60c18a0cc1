// The relaxation of a compiled temporal problem into chained snap actions,
// and its agreement with the events the planner schedules.

#include "planners/temporal/temporally_aware_relaxer.hpp"

#include <map>
#include <set>

#include "expressions/to_dnf.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "planners/classical/classical_action.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "planners/temporal/timed_actions_test.hpp"

namespace dravo::testing {
namespace {

using model::TemporallyAwareRelaxer;

// A snap action read back: the atoms it needs (one conjunct) and what it
// assigns at its end.
struct Snap {
  // The snap action's name as the relaxed problem lists it.
  std::string name;
  // Atoms of the one DNF conjunct of every non-assignment statement, merged. Being a set, it makes
  // comparisons ignore order and repeats.
  std::set<Node*> needs;
  // Each assigned reference mapped to its assigned node. A later assignment of the same reference
  // overwrites an earlier one.
  std::map<Node*, Node*> sets;
};

// Fixture that relaxes small problems and reads the result back. relax must run before snaps_of,
// read or chain, since those read the relaxer it stores.
class RelaxerTest : public TimedActionsTest {
 protected:
  // The relaxed problem of `actions` and `statements`.
  ProblemPtr relax(const std::vector<ActionPtr>& actions,
                   const std::vector<Node*>& statements = {}) {
    // The fixture's five fluents always go in, so every relaxed problem also holds c1, c2, e0, e1
    // and x next to the chaining fluents.
    input = problem(actions, fluents, {}, statements);
    // Kept in the fixture rather than as a local, because snaps_of and chain read the relaxer's
    // action and fluent maps after get_problem returns.
    relaxer = std::make_unique<TemporallyAwareRelaxer>(input);
    return relaxer->get_problem();
  }
  // Lists a's snap actions in the order the relaxer keeps them. The .at throws if a was not part
  // of the last relaxed input.
  std::vector<Snap> snaps_of(const ActionPtr& a) {
    std::vector<Snap> out;
    for (const auto& snap : relaxer->get_new_action().at(a)) out.push_back(read(snap));
    return out;
  }
  // Each statement's second child is read as its body. Assignments fill sets, and any other body
  // must reduce to exactly one DNF conjunct, whose atoms join needs.
  Snap read(const ActionPtr& snap) {
    Snap s{snap->name(), {}, {}};
    for (Node* statement : snap->expressions) {
      Node* body = statement->children[1];
      if (ef.is_assign(body)) {
        s.sets[body->children[0]] = body->children[1];
        continue;
      }
      auto dnf = model::ToDNF(env)(body);
      // A disjunctive condition could not be told apart inside one set of atoms, so more than one
      // conjunct fails the test and prints the body.
      EXPECT_EQ(dnf.size(), 1u) << printed(body);
      s.needs.insert(dnf[0].begin(), dnf[0].end());
    }
    return s;
  }
  // The k-th chaining fluent of a, numbered from 1. The .at calls throw on an unknown action or
  // number.
  Node* chain(const ActionPtr& a, std::uint64_t k) { return relaxer->get_new_fluent().at(a).at(k); }
  // Chaining fluent `k` of `a`'s n true, the others false.
  std::map<Node*, Node*> advance(const ActionPtr& a, std::uint64_t k, std::uint64_t n,
                                 std::map<Node*, Node*> also = {}) {
    // For example, advance(a, 2, 2) yields {_f_1_a: false, _f_2_a: true}. An entry of also with a
    // chaining key is overwritten, and the caller's map is untouched because also is taken by
    // value.
    for (std::uint64_t j = 1; j <= n; ++j) also[chain(a, j)] = ef.make_boolean_constant(j == k);
    return also;
  }
  // The maps and sets above compare Node pointers, so this constant matches only if the factory
  // yields the same node for equal constants.
  Node* yes = ef.make_boolean_constant(true);

  ProblemPtr input;
  std::unique_ptr<TemporallyAwareRelaxer> relaxer;
};

// Each of the two actions gives two snaps. The expected list fixes both the snap names and the
// order in which relaxed->actions yields them.
TEST_F(RelaxerTest, StartConditionsAndEndEffectsMakeTwoChainedSnaps) {
  auto a = action("a", {at(start, ref(c1)), at(end, set(ref(e1), true))});
  auto b = action("b", {at(start, ref(c2)), at(end, set(ref(e0), true))});
  auto relaxed = relax({a, b});
  std::vector<std::string> names;
  for (const auto& [name, snap] : relaxed->actions) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"a0", "a1", "b1", "b2"}));
  EXPECT_EQ(printed(chain(a, 1)), "_f_1_a");
  EXPECT_EQ(printed(chain(a, 2)), "_f_2_a");
  // Chaining fluents are added and the original fluents are kept.
  EXPECT_TRUE(relaxed->has_fluent("_f_2_b") && relaxed->has_fluent("c1"));

  auto snaps = snaps_of(a);
  ASSERT_EQ(snaps.size(), 2u);
  // The first snap needs stage 1 and the start condition c1. Its sets, advance(a, 2, 2), move the
  // chain to stage 2.
  EXPECT_EQ(snaps[0].needs, (std::set<Node*>{chain(a, 1), ref(c1)}));
  EXPECT_EQ(snaps[0].sets, advance(a, 2, 2));
  EXPECT_EQ(snaps[1].needs, std::set<Node*>{chain(a, 2)});
  // The last snap needs only stage 2, applies e1 := true, and sets the chain back to stage 1 so
  // the action can open again.
  EXPECT_EQ(snaps[1].sets, advance(a, 1, 2, {{ref(e1), yes}}));
}

// Only a duration constraint: the one snap needs _f_1_a and sets it true again, a loop of one
// stage.
TEST_F(RelaxerTest, AnActionWithoutTimedStatementsHasOneStage) {
  auto a = action("a", {ef.make_equals(d, number(3))});
  relax({a});
  auto snaps = snaps_of(a);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0].needs, std::set<Node*>{chain(a, 1)});
  EXPECT_EQ(snaps[0].sets, advance(a, 1, 1));
}

TEST_F(RelaxerTest, IntervalConditionsAreNeededWhereTheyOpenAndClose) {
  // Closed: at the start itself and at the end; left-open from start + 2:
  // at 2, after any effect there, and at the end.
  auto closed =
      action("closed", {ef.make_temporal_expression(ef.make_closed_interval(start, end), ref(c1)),
                        at(end, set(ref(e1), true))});
  auto open = action(
      "open", {ef.make_temporal_expression(ef.make_left_open_interval(start_plus(2), end), ref(c2)),
               at(end, set(ref(e0), true))});
  relax({closed, open});
  auto snaps = snaps_of(closed);
  // Three snaps: the start, the end's condition check, and the end effect. c1 is needed at the
  // first two.
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(snaps[0].needs, (std::set<Node*>{chain(closed, 1), ref(c1)}));
  EXPECT_EQ(snaps[1].needs, (std::set<Node*>{chain(closed, 2), ref(c1)}));
  // The third snap applies e1 and returns the chain to stage 1 of 3.
  EXPECT_EQ(snaps[2].sets, advance(closed, 1, 3, {{ref(e1), yes}}));

  snaps = snaps_of(open);
  ASSERT_EQ(snaps.size(), 4u);
  // The condition does not hold at the start itself, so the first snap needs only its chaining
  // fluent.
  EXPECT_EQ(snaps[0].needs, std::set<Node*>{chain(open, 1)});
  EXPECT_EQ(snaps[1].needs, (std::set<Node*>{chain(open, 2), ref(c2)}));
  EXPECT_EQ(snaps[2].needs, (std::set<Node*>{chain(open, 3), ref(c2)}));
  // Four stages: the start, the two c2 checks, and the end. The last one writes e0 and returns to
  // stage 1.
  EXPECT_EQ(snaps[3].sets, advance(open, 1, 4, {{ref(e0), yes}}));
}

TEST_F(RelaxerTest, ProblemEffectsAfterTimeZeroBecomeActions) {
  Node* initial = at(start, set(ref(x), false));
  Node* at_zero = at(number(0), set(ref(c1), true));
  Node* later = at(number(10), set(ref(x), true));
  Node* goal = at(end, ref(x));
  // Statements: an initial value at start, an effect at time 0, an effect at time 10, and a goal
  // at end.
  auto relaxed = relax({}, {initial, at_zero, later, goal});
  // Only the effect at time 10 turns into an action. The other three statements stay in the
  // problem's expressions unchanged.
  ASSERT_EQ(relaxed->actions.size(), 1u);
  auto til = relaxed->actions.at("_action_til_0");
  EXPECT_EQ(read(til).sets, (std::map<Node*, Node*>{{ref(x), yes}}));
  // The action for the timed effect needs nothing: it sets x true whenever applied.
  EXPECT_TRUE(read(til).needs.empty());
  EXPECT_EQ(std::set<Node*>(relaxed->expressions.begin(), relaxed->expressions.end()),
            (std::set<Node*>{initial, at_zero, goal}));
}

TEST_F(RelaxerTest, RefusesStructuredProblemsAndEveryMapping) {
  auto nested = mf.make_user_type("robot");
  nested->add_fluent(mf.make_fluent("charge", mf.make_boolean_type(), {}, {}));
  types.push_back(nested);
  // The user type with its own fluent, pushed into types above, makes this problem non-flat.
  input = problem({}, {}, {}, {});
  // Construction succeeds on a structured problem. The refusal comes only when get_problem is
  // called.
  TemporallyAwareRelaxer structured(input);
  EXPECT_EQ(error_text([&] { structured.get_problem(); }),
            "InternalError: This phase can be only applied to flattened models!");
  // Both mappings throw, here given empty plan pointers.
  EXPECT_EQ(error_text([&] { structured.map_back(std::shared_ptr<Plan>()); }),
            "InternalError: Map back not implemented!");
  EXPECT_EQ(error_text([&] { structured.map_forward(std::shared_ptr<TimeTriggeredPlan>()); }),
            "InternalError: Not supported!");
}

// The stage count of every action is one more than the events the planner
// schedules when it opens the action, and each stage after the first does
// what its event does: needs a condition, or writes fluents.
class StagesAgainstEventsTest : public TimedActionsTest {};

TEST_F(StagesAgainstEventsTest, OneStagePerScheduledEventPlusTheStart) {
  // The three timings used by the shapes: c2 held over the closed interval, c2 over the left-open
  // interval, and a point at the end for simulated effects.
  Node* over_all = ef.make_temporal_expression(ef.make_closed_interval(start, end), ref(c2));
  Node* left_open = ef.make_temporal_expression(ef.make_left_open_interval(start, end), ref(c2));
  Node* at_the_end = ef.make_point_interval(end);
  struct Shape {
    const char* name;
    std::vector<Node*> body;
    std::vector<std::shared_ptr<model::SimulatedEffectImpl>> simulated;
  };
  // Each shape gives the planner a different event layout. They mix untimed statements, point and
  // interval conditions, effects at offsets, simulated effects, and two assignments of one fluent
  // at one time.
  std::vector<Shape> shapes{
      {"untimed", {ref(c1), set(ref(x), true), ef.make_equals(d, number(2))}, {}},
      {"plain",
       {at(start, ref(c1)), at(start, set(ref(e0), true)), over_all, at(end, set(ref(e1), true)),
        ef.make_equals(d, number(5))},
       {}},
      {"leftopen", {left_open, at(start, set(ref(e0), true)), ef.make_equals(d, number(5))}, {}},
      // end - 4 with a duration of 4 lies at the start's key.
      {"endkey",
       {at(start_plus(1), set(ref(e0), true)), at(end_minus(4), ref(c1)),
        ef.make_equals(d, number(4))},
       {}},
      {"simulated",
       {at(end, set(ref(x), true)), ef.make_equals(d, number(3))},
       {simulated(at_the_end, {ref(c1)}), simulated(at_the_end, {ref(c2), ref(x)}),
        simulated(ef.make_point_interval(start_plus(1)), {ref(e0)})}},
      // Applying the group keeps the later of two assignments of x.
      {"twice",
       {at(end, set(ref(x), true)), at(end, set(ref(x), false)), ef.make_equals(d, number(1))},
       {}},
      {"points",
       {at(start_plus(1), ref(c1)), at(start_plus(1), set(ref(e0), true)), at(end, ref(c2)),
        at(end, set(ref(e1), false)), ef.make_equals(d, number(3))},
       {}},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    fluents = {c1, c2, e0, e1, x};
    // The action runs from an initial state with c1 and c2 true and e0, e1 and x false.
    auto p = problem({action(shape.name, shape.body, shape.simulated)}, fluents, {},
                     {at(start, set(ref(c1), true)), at(start, set(ref(c2), true)),
                      at(start, set(ref(e0), false)), at(start, set(ref(e1), false)),
                      at(start, set(ref(x), false))});
    // A blind heuristic is set before the planner is built.
    env.configuration.set_value("ftp-heuristic", std::vector<std::string>{"blind"});
    tp::ftp::FtpPlanner planner(env, p, {});
    // Built on the planner's compiled problem, so its maps are keyed by the compiled actions read
    // at 220.
    TemporallyAwareRelaxer relaxer(planner.problem());
    auto relaxed = relaxer.get_problem();
    // Read from the planner's own layouts, the snap actions are the same.
    TemporallyAwareRelaxer from_layouts(planner.problem(), &planner.events().layouts);
    auto same = from_layouts.get_problem();
    ASSERT_EQ(same->actions.size(), relaxed->actions.size());
    // Walks both relaxed problems in lockstep. This relies on the equal sizes asserted just above.
    for (auto a = relaxed->actions.begin(), b = same->actions.begin(); a != relaxed->actions.end();
         ++a, ++b) {
      EXPECT_EQ(a->first, b->first);
      EXPECT_EQ(a->second->expressions, b->second->expressions) << a->first;
    }
    // Every snap action has a classical view: no reference is written twice.
    for (const auto& [name, snap] : relaxed->actions) {
      EXPECT_NO_THROW(ClassicalAction(relaxed, snap)) << name;
    }
    for (const auto& [name, compiled] : planner.problem()->actions) {
      SCOPED_TRACE(name);
      std::unique_ptr<tp::ftp::SearchState<double>> state(planner.initial_state<double>());
      planner.add_action(state.get(), compiled);
      const auto& pending = state->todo.back();
      const auto& snaps = relaxer.get_new_action().at(compiled);
      const auto& chain = relaxer.get_new_fluent().at(compiled);
      // The first snap is the start, so snap i + 1 pairs with pending event i.
      ASSERT_EQ(snaps.size(), pending.size() + 1);
      ASSERT_EQ(chain.size(), snaps.size());
      for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto& snap = snaps[i + 1];
        std::size_t writes = 0, reads = 0;
        for (Node* statement : snap->expressions) {
          Node* body = statement->children[1];
          if (ef.is_assign(body)) {
            // Counts assignments to references whose printed name does not begin with "_f_", so
            // writes to chaining fluents are left out.
            writes += printed(body->children[0]).rfind("_f_", 0) != 0;
          } else {
            // A conjunct with more than one atom needs something beyond the chaining fluent.
            // .at(0) throws on an empty DNF.
            reads += model::ToDNF(env)(body).at(0).size() > 1;
          }
        }
        tp::Event* event = pending[i].first;
        // A condition event must read and not write. Any other event must write, and its reads are
        // not checked.
        EXPECT_EQ(reads != 0, event->kind() == tp::CONDITION) << i;
        EXPECT_EQ(writes != 0, event->kind() != tp::CONDITION) << i;
      }
    }
  }
}

}  // namespace
}  // namespace dravo::testing
