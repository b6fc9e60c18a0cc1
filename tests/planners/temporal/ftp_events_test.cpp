// The forward temporal planner's events: construction from a compiled
// problem, the mutex relation, the openable action sets and temporal pruning.

#include "planners/temporal/ftp_events.hpp"

#include "compilers/happenings.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "planners/temporal/timed_actions_test.hpp"

namespace dravo::testing {
namespace {

using tp::Event;
using tp::ftp::EventTables;
// The questions as the problem asks them, outside the cautious search.
constexpr tp::ftp::OrderingRules kOwnRules = tp::ftp::OrderingRules::problems_own;

class FtpEventsTest : public TimedActionsTest {
 protected:
  // Each build re-creates the problem from the given actions and statements, sorts its actions
  // into an ActionSet and clears `index`, so that EventTables fills the index from this problem
  // alone. Plan-epsilon is always 1/100.
  std::unique_ptr<EventTables> build(const std::vector<ActionPtr>& actions,
                                     const std::vector<Node*>& statements = {},
                                     TwoChanges changes = TwoChanges::always_interfere) {
    input = problem(actions, fluents, {}, statements);
    tp::ftp::ActionSet sorted;
    for (const auto& [name, a] : input->actions) sorted.insert(a);
    index.clear();
    return std::make_unique<EventTables>(env, *input, rational(1, 100), index, sorted, changes);
  }
  static std::vector<std::string> described(const std::vector<Event*>& events) {
    std::vector<std::string> out;
    for (Event* e : events) out.push_back(text_of(*e));
    return out;
  }

  ProblemPtr input;
  FluentIndex index;
};

TEST_F(FtpEventsTest, ActionEventsInExecutionOrder) {
  Node* over_all = ef.make_temporal_expression(ef.make_closed_interval(start, end), ref(c2));
  Node* five = ef.make_equals(d, number(5));
  auto a = action("a", {at(start, ref(c1)), over_all, at(start, set(ref(e0), true)),
                        at(end, set(ref(e1), true)), five});
  auto tables = build({a});
  // The equality d = 5 stays a duration constraint and gives no static bounds; compare the >= and
  // <= pair in the next test, which gives bounds.
  EXPECT_EQ(tables->duration_constraints.at(a), std::vector<Node*>{five});
  EXPECT_FALSE(tables->duration_bounds.count(a));
  Event* opening = tables->action_start_end.at(a).first;
  ASSERT_NE(opening->expression(), nullptr);
  // The second child of the opening event's expression is a conjunction with one group per
  // condition interval: the at-start c1 and the over-all c2. It is compared as a set, so the order
  // of the groups is not tested.
  Node* folded = opening->expression()->children[1];
  std::set<Node*> groups(folded->children, folded->children + folded->n);
  EXPECT_EQ(groups, (std::set<Node*>{ef.make_and(std::vector<Node*>{ref(c1)}),
                                     ef.make_and(std::vector<Node*>{ref(c2)})}));
  const auto& events = tables->action_events.at(a);
  // The four events are the over-all condition's opening, the at-start effect, that condition's
  // closing (tied to event 0 through `start_time_point`) and the at-end effect.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_TRUE(events[0]->is_start_durative());
  EXPECT_EQ(events[1]->kind(), tp::EFFECT);
  EXPECT_EQ(events[2]->start_time_point(), events[0]);
  EXPECT_EQ(events[3]->kind(), tp::EFFECT);
  EXPECT_EQ(events[3]->expression(), at(end, ef.make_and(std::vector<Node*>{set(ref(e1), true)})));
  // Effect groups are numbered first, in the printed order of their intervals.
  EXPECT_EQ(events[3]->pos(), 1u);
  // So the at-end effect takes 1 and the at-start effect 2, and the over-all condition's opening
  // and closing follow with 3 and 4.
  EXPECT_EQ(events[1]->pos(), 2u);
  EXPECT_EQ(events[0]->pos(), 3u);
  EXPECT_EQ(events[2]->pos(), 4u);
}

TEST_F(FtpEventsTest, StaticBoundsPlaceEndPointsAtTheRepresentativeDuration) {
  // Keys: the effect at 2, the condition at R - 3 = 12; a condition at
  // start + 13 lies after it.
  auto a = action(
      "a", {at(start_plus(2), set(ref(x), true)), at(end_minus(3), ref(c1)),
            at(start_plus(13), ref(c2)), ef.make_ge(d, number(10)), ef.make_le(d, number(20))});
  auto tables = build({a});
  // Bounds 10 <= d <= 20 are both static and non-strict, so no duration constraint is left over.
  auto [lower, upper] = tables->duration_bounds.at(a);
  EXPECT_EQ(lower.value, rational(10));
  EXPECT_FALSE(lower.strict);
  EXPECT_EQ(upper.value, rational(20));
  EXPECT_FALSE(tables->duration_constraints.count(a));
  const auto& events = tables->action_events.at(a);
  // Events come in key order: the effect at 2, the end - 3 condition at 12, then the start + 13
  // condition at 13.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]->kind(), tp::EFFECT);
  EXPECT_EQ(events[1]->expression(), at(end_minus(3), ef.make_and(std::vector<Node*>{ref(c1)})));
  EXPECT_EQ(events[2]->expression(), at(start_plus(13), ef.make_and(std::vector<Node*>{ref(c2)})));
}

// The opening of a condition open on the left reads nothing at its point: it
// follows the effects there and precedes everything later, its closing
// included, whatever plan-epsilon is.
TEST_F(FtpEventsTest, ALeftOpenConditionOpensAfterTheEffectsAtItsPoint) {
  Node* open = ef.make_temporal_expression(ef.make_left_open_interval(start, end), ref(c1));
  auto a = action("a", {open, at(start, set(ref(x), true)), at(start_plus(1), ref(c2))});
  auto tables = build({a});
  const auto& events = tables->action_events.at(a);
  // The four events are the at-start effect, the left-open condition's opening, the start + 1
  // condition and the closing, which points back to event 1.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0]->kind(), tp::EFFECT);
  EXPECT_TRUE(events[1]->is_start_durative());
  EXPECT_EQ(events[2]->expression(), at(start_plus(1), ef.make_and(std::vector<Node*>{ref(c2)})));
  EXPECT_EQ(events[3]->start_time_point(), events[1]);
  // With the only start-anchored condition open on the left, the action's start event reads
  // nothing and carries no expression.
  EXPECT_EQ(tables->action_start_end.at(a).first->expression(), nullptr);
}

// What the events touch: a start also reads what its duration constraints
// read; two events interfere when one changes what the other touches, two
// additions of one atom included.
TEST_F(FtpEventsTest, EventsTouchWhatTheirStatementsAndDurationsRead) {
  auto length = mf.make_fluent("length", mf.make_integer_type(), {}, {});
  // `length` must be among the fixture's fluents before build, so the problem declares it.
  fluents.push_back(length);
  auto measure = action("measure", {ef.make_equals(d, ref(length)), at(start, ref(c1))});
  auto reset = action(
      "reset", {at(start, ef.make_assign(ref(length), number(3))), at(start, set(ref(x), true))},
      {simulated(ef.make_point_interval(start), {ref(e0)})});
  auto mark = action("mark", {at(start, set(ref(x), true)), at(end, ref(c1))});
  auto tables = build({measure, reset, mark});
  Event* measures = tables->action_start_end.at(measure).first;
  Event* resets = tables->action_events.at(reset).at(0);
  Event* marks = tables->action_events.at(mark).at(0);
  Event* mark_reads = tables->action_events.at(mark).at(1);
  auto listed = [](const tp::FluentSet& set) { return std::set<Node*>(set.begin(), set.end()); };
  // The start of `measure` touches `length` through its duration constraint d = length, and c1
  // through its at-start condition.
  EXPECT_EQ(listed(tables->get_fluents(measures)), (std::set<Node*>{ref(length), ref(c1)}));
  // The assignment, the addition of x and the simulated effect on e0 all sit at start and are
  // merged into this one event, so it touches all three fluents.
  EXPECT_EQ(listed(tables->get_fluents(resets)), (std::set<Node*>{ref(length), ref(x), ref(e0)}));
  struct Case {
    Event *first, *second;
    bool interfere;
  };
  const Case cases[] = {
      {measures, resets, true},       // the duration read against its change
      {resets, marks, true},          // two additions of (x)
      {measures, mark_reads, false},  // two reads of (c1)
      {measures, marks, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tables->interfere(c.first, c.second, kOwnRules), c.interfere)
        << text_of(*c.first) << " " << text_of(*c.second);
    // Interference is checked in both argument orders and must give the same answer each way.
    EXPECT_EQ(tables->interfere(c.second, c.first, kOwnRules), c.interfere);
  }
}

TEST_F(FtpEventsTest, UntimedStatementsHappenAtTheStart) {
  auto a = action("a", {ref(c1), set(ref(x), true), at(end, set(ref(e1), true))});
  auto tables = build({a});
  // The untimed condition c1 is placed in the start event, inside a conjunction of groups like a
  // timed at-start condition.
  EXPECT_EQ(tables->action_start_end.at(a).first->expression(),
            at(start, ef.make_and(std::vector<Node*>{ef.make_and(std::vector<Node*>{ref(c1)})})));
  const auto& events = tables->action_events.at(a);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->expression(), at(start, ef.make_and(std::vector<Node*>{set(ref(x), true)})));
  // The untimed effect becomes an at-start effect event, and `merge_time` answers (true, 0) for
  // it.
  EXPECT_EQ(tables->merge_time(*events[0]), std::make_pair(true, rational(0)));
}

TEST_F(FtpEventsTest, EverySimulatedEffectIsKept) {
  Node* at_end = ef.make_point_interval(end);
  auto first = simulated(at_end, {ref(c1)});
  auto second = simulated(at_end, {ref(c2)});
  auto apart = simulated(ef.make_point_interval(start_plus(1)), {ref(e0)});
  auto a =
      action("a", {at(end, set(ref(x), true)), at(start_plus(2), ref(c1))}, {first, second, apart});
  auto tables = build({a});
  const auto& events = tables->action_events.at(a);
  std::vector<std::pair<tp::EventKind, model::SimulatedEffectImpl*>> seen;
  for (Event* e : events) seen.emplace_back(e->kind(), e->simulated_effect().get());
  using Seen = std::vector<std::pair<tp::EventKind, model::SimulatedEffectImpl*>>;
  // Three simulated effects stay three: the one at start + 1 is its own event, then comes the
  // start + 2 condition. At the end, the effect event for x carries `second`, and `first` becomes
  // a separate SIMULATED_EFFECT event after it.
  EXPECT_EQ(seen, (Seen{{tp::SIMULATED_EFFECT, apart.get()},
                        {tp::CONDITION, nullptr},
                        {tp::EFFECT, second.get()},
                        {tp::SIMULATED_EFFECT, first.get()}}));
}

TEST_F(FtpEventsTest, ProblemLevelEventsAndTheFluentIndex) {
  auto b = boolean("b"), a_fluent = boolean("a"), later = boolean("later");
  std::vector<Node*> statements{set(ref(x), false),
                                at(start, set(ref(b), true)),
                                at(number(0), set(ref(a_fluent), true)),
                                at(start_plus(3), set(ref(later), true)),
                                at(end_minus(2), ref(c1)),
                                at(end, ref(c2)),
                                at(end_minus(5), ref(e0)),
                                at(start, ref(e1))};
  auto tables = build({}, statements);
  // The index holds only a, b and x, numbered 0, 1, 2, which is not the order of the statements.
  EXPECT_EQ(index, (FluentIndex{{ref(a_fluent), 0}, {ref(b), 1}, {ref(x), 2}}));
  const auto& at_start = tables->global_start_events;
  ASSERT_EQ(at_start.size(), 2u);
  // Of the statements, only the condition on e1 at start and the addition of `later` at start + 3
  // land among the global start events.
  EXPECT_EQ(at_start[0]->kind(), tp::CONDITION);  // conditions first at one key
  EXPECT_EQ(at_start[1]->expression(),
            at(start_plus(3), ef.make_and(std::vector<Node*>{set(ref(later), true)})));
  std::vector<Node*> ends;
  // The end events are ordered by key: e0 at end - 5, c1 at end - 2, then c2 at end.
  for (Event* e : tables->global_end_events) ends.push_back(e->expression()->children[1]);
  EXPECT_EQ(ends, (std::vector<Node*>{ef.make_and(std::vector<Node*>{ref(e0)}),
                                      ef.make_and(std::vector<Node*>{ref(c1)}),
                                      ef.make_and(std::vector<Node*>{ref(c2)})}));
}

TEST_F(FtpEventsTest, MutexNeedsEffectsOnOneFluentAtOneStartOffset) {
  struct Case {
    Node* first;
    Node* second;
    bool mutex;
  };
  // Mutex needs effects on one fluent at one start offset. The same pair at a different offset,
  // two effects at end, or a read against a write are not mutex.
  std::vector<Case> cases{
      {at(start_plus(2), set(ref(x), true)), at(start_plus(2), set(ref(x), false)), true},
      {at(start_plus(2), set(ref(x), true)), at(start_plus(3), set(ref(x), false)), false},
      {at(end, set(ref(x), true)), at(end, set(ref(x), false)), false},
      {at(start_plus(2), ref(x)), at(start_plus(2), set(ref(x), false)), false},
  };
  for (const auto& test : cases) {
    auto one = action("one", {test.first});
    auto two = action("two", {test.second});
    auto tables = build({one, two});
    EXPECT_EQ(tables->action_mutex_relation(one, two), test.mutex)
        << printed(test.first) << " " << printed(test.second);
  }
  // A simulated effect at start + 2 writes like an effect there.
  auto one = action("one", {at(start_plus(2), set(ref(x), true))});
  auto two = action("two", {}, {simulated(ef.make_point_interval(start_plus(2)), {ref(x)})});
  auto tables = build({one, two});
  EXPECT_TRUE(tables->action_mutex_relation(one, two));
}

// `a2_free` shares the name "a2" with `a2` but writes c2, so it is mutex with nothing.
TEST_F(FtpEventsTest, OpenableSetsOfPairwiseCompatibleActions) {
  auto a1 = action("a1", {at(start_plus(2), set(ref(x), true))});
  auto a2 = action("a2", {at(start_plus(2), set(ref(x), false))});  // mutex with a1
  auto a3 = action("a3", {at(start_plus(2), set(ref(c1), true))});
  auto a2_free = action("a2", {at(start_plus(2), set(ref(c2), true))});
  using Sets = std::vector<tp::ftp::ActionSet>;
  struct Case {
    long bound;
    std::vector<ActionPtr> actions;
    Sets expected;
  };
  // Under the ftp-diamond bound, 0 allows sets of every size, 2 stops at pairs, 1 allows only
  // singletons and -1 allows no set. Sets are listed as in binary counting from 1, with a1 as the
  // top bit. A pair containing the mutex a1 and a2 never appears.
  std::vector<Case> cases{
      {0,
       {a1, a2_free, a3},
       Sets{{a3}, {a2_free}, {a2_free, a3}, {a1}, {a1, a3}, {a1, a2_free}, {a1, a2_free, a3}}},
      {2, {a1, a2_free, a3}, Sets{{a3}, {a2_free}, {a2_free, a3}, {a1}, {a1, a3}, {a1, a2_free}}},
      {1, {a1, a2_free, a3}, Sets{{a3}, {a2_free}, {a1}}},
      {0, {a1, a2, a3}, Sets{{a3}, {a2}, {a2, a3}, {a1}, {a1, a3}}},
      {-1, {a1, a2, a3}, Sets{}},
  };
  for (const auto& test : cases) {
    env.configuration.set_value("ftp-diamond", test.bound);
    LogCapture log(3);
    auto tables = build(test.actions);
    EXPECT_EQ(tables->openable_sets, test.expected) << test.bound;
    // A second build with the same actions gives the same sets, so the result does not depend on
    // what an earlier build left behind.
    EXPECT_EQ(build(test.actions)->openable_sets, test.expected) << test.bound;
    // A negative bound logs nothing. With bound 0 and all seven sets, the log reports the diamond
    // as enabled and a branching factor of 7.
    if (test.bound < 0) {
      EXPECT_EQ(log.text(), "");
    } else if (test.bound == 0 && test.expected.size() == 7) {
      EXPECT_NE(log.text().find(" -> FTP Diamond is enabled!"), std::string::npos);
      EXPECT_NE(
          log.text().find(" -> The compressed branching factor for action opening will be 7."),
          std::string::npos);
    }
  }
}

TEST_F(FtpEventsTest, PruningNeedsInterferingEffectsForcedTogether) {
  auto a = action("a",
                  {at(start_plus(1), set(ref(x), true)), at(start_plus(2), ref(x)),
                   at(start_plus(3), set(ref(x), false))},
                  {simulated(ef.make_point_interval(start_plus(4)), {ref(x)})});
  auto tables = build({a});
  const auto& events = tables->action_events.at(a);
  ASSERT_EQ(events.size(), 4u);
  Event* write = events[0];
  Event* read = events[1];
  Event* other_write = events[2];
  Event* simulated_write = events[3];
  TNInterpreter<tp::ftp::EventInstance> interpreter;
  // Instances 2 and 3 are distinct entries in the interpreter. Adding `p <= q` and, if
  // `both_ways`, `q <= p` with distance 0 forces the two to one instant.
  auto pruned = [&](Event* p, Event* q, bool both_ways) {
    tp::ftp::SearchState<double> state(0, 1, rational(1, 100));
    state.tn.add_le(interpreter, {p, 2}, {q, 3}, 0.0);
    if (both_ways) state.tn.add_le(interpreter, {q, 3}, {p, 2}, 0.0);
    return tables->to_prune_for_temporal_reason(&state, interpreter, kOwnRules);
  };
  EXPECT_FALSE(pruned(write, other_write, false));  // separable in one order
  EXPECT_TRUE(pruned(write, other_write, true));
  EXPECT_TRUE(pruned(write, simulated_write, true));
  EXPECT_FALSE(pruned(write, read, true));  // conditions never prune
  // A state whose network has no constraints is never pruned.
  tp::ftp::SearchState<rational> empty(0, 1, rational(1, 100));
  EXPECT_FALSE(tables->to_prune_for_temporal_reason(&empty, interpreter, kOwnRules));
}

// Two changes of (x) by events taken as of different happenings: where every
// two changes interfere, any two clash and, forced to one instant, prune the
// state; where like changes agree (a problem read from PDDL), two additions
// neither interfere nor clash nor prune but by the cautious rules, and an
// addition and a deletion still do all three by either rules.
TEST_F(FtpEventsTest, TwoAdditionsOfOneAtomAgreeWhereLikeChangesAgree) {
  // `a` adds x at its start and again at its end, and `b` deletes x at its start.
  auto a = action("a", {at(start, set(ref(x), true)), at(end, set(ref(x), true))});
  auto b = action("b", {at(start, set(ref(x), false))});
  for (TwoChanges changes : {TwoChanges::always_interfere, TwoChanges::agree_when_alike}) {
    const bool agree = changes == TwoChanges::agree_when_alike;
    SCOPED_TRACE(agree ? "agree" : "always");
    auto tables = build({a, b}, {}, changes);
    Event* adds = tables->action_events.at(a).at(0);
    Event* adds_again = tables->action_events.at(a).at(1);
    Event* deletes = tables->action_events.at(b).at(0);
    TNInterpreter<tp::ftp::EventInstance> interpreter;
    for (tp::ftp::OrderingRules rules : {kOwnRules, tp::ftp::OrderingRules::cautious}) {
      const bool cautious = rules == tp::ftp::OrderingRules::cautious;
      SCOPED_TRACE(cautious ? "cautious" : "own");
      auto forced_together = [&](Event* p, Event* q) {
        tp::ftp::SearchState<double> state(0, 1, rational(1, 100));
        state.tn.add_le(interpreter, {p, 2}, {q, 3}, 0.0);
        state.tn.add_le(interpreter, {q, 3}, {p, 2}, 0.0);
        return tables->to_prune_for_temporal_reason(&state, interpreter, rules);
      };
      // Two additions of x stay apart under every setting except like changes that agree combined
      // with the problem's own rules. The addition against the deletion stays apart in all four
      // combinations.
      const bool apart = !agree || cautious;
      EXPECT_EQ(tables->interfere(adds, adds_again, rules), apart);
      EXPECT_EQ(tables->effects_clash(adds, adds_again, rules), apart);
      EXPECT_EQ(forced_together(adds, adds_again), apart);
      EXPECT_TRUE(tables->interfere(adds, deletes, rules));
      EXPECT_TRUE(tables->effects_clash(adds, deletes, rules));
      EXPECT_TRUE(forced_together(adds, deletes));
    }
  }
}

// The events of an action touch, at its start and at its end, what the
// happenings of its steps touch there: both read one listing. Conditions
// over the whole action are no part of a happening.
TEST_F(FtpEventsTest, EventsTouchWhatTheHappeningsOfStepsTouch) {
  auto n = mf.make_fluent("n", mf.make_integer_type(), {}, {});
  fluents.push_back(n);
  Node* n_ref = ref(n);
  Node* over_all = ef.make_temporal_expression(ef.make_open_interval(start, end), ref(c2));
  // Each form is tried alone, in its own action, beside d >= 1. Together the forms cover untimed,
  // at-start, at-end and over-all conditions, boolean and numeric effects, a conjunction of
  // effects and duration constraints.
  const std::vector<Node*> forms = {
      ref(c1),
      at(start, ref(c1)),
      at(end, ref(c1)),
      over_all,
      at(start, set(ref(e0), true)),
      at(end, set(ref(e1), false)),
      at(end, ef.make_increase(n_ref, number(1))),
      at(end, ef.make_assign(ref(e1), ef.make_gt(n_ref, number(0)))),
      at(end, ef.make_and(std::vector<Node*>{set(ref(e0), true), set(ref(e1), true)})),
      ef.make_equals(d, n_ref),
      at(start, ef.make_le(d, n_ref)),
      at(end, ef.make_le(d, n_ref)),
  };
  for (Node* form : forms) {
    SCOPED_TRACE(print_expression(form));
    auto a = action("a", {form, ef.make_ge(d, number(1))});
    auto tables = build({a});
    // What the planner's events at the action's start and at its end touch.
    std::set<Node*> planned_start, planned_end;
    auto note = [&](Event* event, std::set<Node*>& into) {
      for (Node* reference : tables->get_fluents(event)) into.insert(reference);
    };
    note(tables->action_start_end.at(a).first, planned_start);
    note(tables->action_start_end.at(a).second, planned_end);
    // Only events at a point are sorted by their anchor into start or end. Durative conditions are
    // skipped, since happenings hold no conditions over the whole action.
    for (Event* event : tables->action_events.at(a)) {
      Node* interval = event->expression()->children[0];
      if (!ef.is_point_interval(interval)) continue;
      note(event, ef.is_end_anchor(interval->children[0]) ? planned_end : planned_start);
    }
    // What the happenings of a step of the action touch.
    HappeningCollector collector(env);
    // The collector is given the action's own statements, so both sides describe the same action.
    collector.add_action(a, std::vector<Node*>(a->expressions.begin(), a->expressions.end()));
    std::set<Node*> happening_start, happening_end;
    for (const Happening& happening : collector.happenings()) {
      // Each happening is filed as start or end by its time anchor, and every fluent it accesses
      // is recorded there.
      auto& into = ef.is_end_anchor(happening.time) ? happening_end : happening_start;
      for (const FluentAccess& access : happening.accesses) into.insert(access.reference);
    }
    EXPECT_EQ(planned_start, happening_start);
    EXPECT_EQ(planned_end, happening_end);
  }
}

}  // namespace
}  // namespace dravo::testing
