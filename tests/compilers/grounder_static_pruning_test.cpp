// Pruning ground actions by the initial state (`prune_actions` and
// `prune_by_initial_state`): a condition on a fluent that only initial values
// set, asking for a value other than the initial one, leaves the combination
// out; anything that may change the fluent, or leaves its value open, keeps it.
// So does a read of such a numeric fluent that has no initial value at all.

#include <functional>

#include "compilers/grounder.hpp"
#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "parsers/pddl_parser.hpp"

namespace dravo::testing {
namespace {

using model::Grounder;
using Origins = std::vector<std::string>;

// drive(r, from, to) needs road(from, to) over its whole duration. Initially
// road(l1, l2) and road(l2, l1) hold (the latter set at time 0), road(l1, l1)
// does not, and road(l2, l2) has no value. The combinations come in the
// order (l1, l1), (l2, l1), (l1, l2), (l2, l2) of (from, to).
class StaticPruningTest : public RobotsTest {
 protected:
  StaticPruningTest() { objects = {r1, l1, l2}; }

  Node* road_of(Node* a, Node* b) { return ef.make_fluent_reference(road, {a, b}); }
  Node* over_all(Node* e) {
    return ef.make_temporal_expression(
        ef.make_open_interval(ef.make_start_anchor(), ef.make_end_anchor()), e);
  }
  Node* at_time(long t, Node* e) {
    return ef.make_temporal_expression(ef.make_point_interval(number(t)), e);
  }
  Node* truth(bool value) { return ef.make_boolean_constant(value); }

  // The action with the condition on road that `condition` makes of
  // road(from, to) and at(r, from).
  ActionPtr drive(const std::function<Node*(Node* road_from_to, Node* at_from)>& condition) {
    auto r = parameter("r", robot), from = parameter("from", loc), to = parameter("to", loc);
    Node* at_from = ef.make_fluent_reference(at, {ref(r), ref(from)});
    Node* at_to = ef.make_fluent_reference(at, {ref(r), ref(to)});
    return mf.make_action("drive", {}, false, {r, from, to},
                          {condition(road_of(ref(from), ref(to)), at_from),
                           at_start(ef.make_assign(at_from, truth(false))),
                           at_end(ef.make_assign(at_to, truth(true)))},
                          {});
  }
  ActionPtr drive() {
    return drive([&](Node* road_from_to, Node*) { return over_all(road_from_to); });
  }

  // An action whose simulated effect writes `target` at its end.
  ActionPtr survey(Node* target) {
    auto effect = std::make_shared<model::SimulatedEffectImpl>();
    effect->timing = ef.make_end_anchor();
    effect->fluents = {target};
    return mf.make_action("survey", {}, false, {}, {}, {effect});
  }

  std::vector<Node*> initial_roads() {
    return {at_start(ef.make_assign(road_of(ref(l1), ref(l2)), truth(true))),
            at_time(0, ef.make_assign(road_of(ref(l2), ref(l1)), truth(true))),
            at_start(ef.make_assign(road_of(ref(l1), ref(l1)), truth(false)))};
  }

  std::vector<Node*> initial_roads_and(Node* statement) {
    std::vector<Node*> statements = initial_roads();
    statements.push_back(statement);
    return statements;
  }

  // The lifted actions the ground actions named from `lifted` stand for, in
  // name order.
  Origins drives(const ProblemPtr& input, bool prune, bool by_initial_state = true,
                 const std::string& lifted = "drive") {
    Grounder grounder(input, false, prune, by_initial_state);
    Origins origins;
    for (const auto& [name, ground] : grounder.get_problem()->actions) {
      if (!name.starts_with(lifted)) continue;
      auto [instance, lifted, arguments] = grounder.map_back(nullptr, ground, {});
      std::string text = name + "=" + lifted->name() + "(";
      for (std::size_t i = 0; i < arguments.size(); ++i) {
        text += (i ? ", " : "") + printed(arguments[i]);
      }
      origins.push_back(text + ")");
    }
    return origins;
  }

  std::shared_ptr<model::FluentImpl> road = mf.make_fluent(
      "road", mf.make_boolean_type(), {}, {parameter("a", loc), parameter("b", loc)});
};

const Origins kEveryCombination = {"drive_0=drive(r1, l1, l1)", "drive_1=drive(r1, l2, l1)",
                                   "drive_2=drive(r1, l1, l2)", "drive_3=drive(r1, l2, l2)"};

TEST_F(StaticPruningTest, ConditionsOnStaticFluentsPruneByTheInitialState) {
  auto build = [&] {
    auto from = parameter("from", loc), to = parameter("to", loc);
    return mf.make_action("build", {}, false, {from, to},
                          {at_end(ef.make_assign(road_of(ref(from), ref(to)), truth(true)))}, {});
  };
  struct Case {
    const char* what;
    std::vector<ActionPtr> actions;
    std::vector<Node*> statements;
    bool prune;
    Origins expected;
  };
  const std::vector<Case> cases = {
      {"over all, numbered without gaps",
       {drive()},
       initial_roads(),
       true,
       {"drive_0=drive(r1, l2, l1)", "drive_1=drive(r1, l1, l2)", "drive_2=drive(r1, l2, l2)"}},
      {"negated, in a conjunction, untimed",
       {drive([&](Node* road_from_to, Node* at_from) {
         return ef.make_and({at_from, ef.make_not(road_from_to)});
       })},
       initial_roads(),
       true,
       {"drive_0=drive(r1, l1, l1)", "drive_1=drive(r1, l2, l2)"}},
      {"without prune_actions", {drive()}, initial_roads(), false, kEveryCombination},
      {"an action changes road", {drive(), build()}, initial_roads(), true, kEveryCombination},
      {"a simulated effect changes road",
       {drive(), survey(road_of(ref(l1), ref(l1)))},
       initial_roads(),
       true,
       kEveryCombination},
      {"a timed effect changes road",
       {drive()},
       initial_roads_and(at_time(5, ef.make_assign(road_of(ref(l1), ref(l1)), truth(true)))),
       true,
       kEveryCombination},
      {"two initial values leave road(l1, l1) open",
       {drive()},
       initial_roads_and(at_time(0, ef.make_assign(road_of(ref(l1), ref(l1)), truth(true)))),
       true,
       kEveryCombination},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drives(problem(c.actions, {at, road}, {}, c.statements), c.prune), c.expected)
        << c.what;
  }
  // A grounder made without the flag prunes as before.
  EXPECT_EQ(drives(problem({drive()}, {at, road}, {}, initial_roads()), true, false),
            kEveryCombination);
}

// The closed world's false atoms, which the reader leaves unmade, are initial
// values to the grounder as made statements are: road(l1, l1) and road(l2, l2)
// are false, and road(l2, l1), true at time 0 besides, is left open.
TEST_F(StaticPruningTest, ClosedWorldFalseAtomsPruneAsMadeStatements) {
  const std::vector<Node*> roads = initial_roads();
  Node* loop_at_zero = at_time(0, ef.make_assign(road_of(ref(l1), ref(l1)), truth(true)));
  struct Case {
    const char* what;
    std::vector<Node*> statements;
    Origins expected;
  };
  const std::vector<Case> cases = {
      {"false by the closed world",
       {roads[0], roads[1]},
       {"drive_0=drive(r1, l2, l1)", "drive_1=drive(r1, l1, l2)"}},
      {"true at time 0 besides",
       {roads[0], roads[1], loop_at_zero},
       {"drive_0=drive(r1, l1, l1)", "drive_1=drive(r1, l2, l1)", "drive_2=drive(r1, l1, l2)"}},
  };
  for (const Case& c : cases) {
    auto closed = close_initial_state(env, problem({drive()}, {at, road}, {}, c.statements), {});
    // The first reading leaves the false atoms unmade; a second one in the
    // same environment finds their ids set aside and makes them.
    EXPECT_EQ(closed->expressions.unmade() != nullptr, &c == &cases.front()) << c.what;
    EXPECT_EQ(drives(closed, true), c.expected) << c.what;
  }
}

// Conditions that name every parameter refuse combinations read off the
// initial values at once; the answer is the one each combination would get
// by itself: a parameter named twice must take one value, a constant must be
// the initial value's, and two conditions refuse what either refuses.
TEST_F(StaticPruningTest, ConditionsOnEveryParameterPruneTheSame) {
  auto hop = [&](const std::string& name, const std::vector<std::string>& parameters,
                 const std::function<std::vector<Node*>(const std::vector<Node*>&)>& conditions) {
    model::Parameters lifted;
    std::vector<Node*> refs;
    for (const auto& p : parameters) {
      lifted.push_back(parameter(p, loc));
      refs.push_back(ref(lifted.back()));
    }
    return mf.make_action(name, {}, false, lifted, conditions(refs), {});
  };
  struct Case {
    const char* what;
    ActionPtr action;
    Origins expected;
  };
  const std::vector<Case> cases = {
      {"both parameters",
       hop("hop", {"from", "to"},
           [&](const auto& p) { return std::vector<Node*>{over_all(road_of(p[0], p[1]))}; }),
       {"hop_0=hop(l2, l1)", "hop_1=hop(l1, l2)", "hop_2=hop(l2, l2)"}},
      {"negated",
       hop("hop", {"from", "to"},
           [&](const auto& p) {
             return std::vector<Node*>{over_all(ef.make_not(road_of(p[0], p[1])))};
           }),
       {"hop_0=hop(l1, l1)", "hop_1=hop(l2, l2)"}},
      {"the parameters the other way round, and both ways",
       hop("hop", {"from", "to"},
           [&](const auto& p) {
             return std::vector<Node*>{over_all(road_of(p[0], p[1])),
                                       over_all(ef.make_not(road_of(p[1], p[0])))};
           }),
       {"hop_0=hop(l2, l2)"}},
      {"one parameter twice",
       hop("loop", {"x"},
           [&](const auto& p) { return std::vector<Node*>{over_all(road_of(p[0], p[0]))}; }),
       {"loop_0=loop(l2)"}},
      {"a constant",
       hop("leave", {"to"},
           [&](const auto& p) { return std::vector<Node*>{over_all(road_of(ref(l1), p[0]))}; }),
       {"leave_0=leave(l2)"}},
  };
  for (const Case& c : cases) {
    auto input = problem({c.action}, {road}, {}, initial_roads());
    const std::string name = c.action->name();
    EXPECT_EQ(drives(input, true, true, name), c.expected) << c.what;
  }
}

// Only the statements of a kept combination are instantiated: the static
// condition stays in the ground action as it is.
TEST_F(StaticPruningTest, KeptActionsKeepTheirStaticConditions) {
  auto output = Grounder(problem({drive()}, {at, road}, {}, initial_roads()), false, true, true)
                    .get_problem();
  const auto& drive_1 = output->actions.at("drive_1")->expressions;
  EXPECT_EQ(drive_1.count(over_all(road_of(ref(l1), ref(l2)))), 1u);
}

// The planners' copy (`leave_out_unread_atoms`) has no initial value that sets
// false an atom nothing else mentions: road(l1, l1) once drive(r1, l1, l1)
// is pruned. Any mention keeps it, and so does a simulated effect anywhere.
TEST_F(StaticPruningTest, UnreadFalseAtomsLeaveThePlannersCopy) {
  Node* no_loop = at_start(ef.make_assign(road_of(ref(l1), ref(l1)), truth(false)));
  Node* loop_at_end = at_end(road_of(ref(l1), ref(l1)));
  struct Case {
    const char* what;
    std::vector<ActionPtr> actions;
    std::vector<Node*> statements;
    bool prune;
    bool leave_out;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"unread once pruned", {drive()}, initial_roads(), true, true, false},
      {"without the flag", {drive()}, initial_roads(), true, false, true},
      {"read by drive(r1, l1, l1)", {drive()}, initial_roads(), false, true, true},
      {"read by a goal", {drive()}, initial_roads_and(loop_at_end), true, true, true},
      {"a simulated effect",
       {drive(), survey(ef.make_fluent_reference(at, {ref(r1), ref(l1)}))},
       initial_roads(),
       true,
       true,
       true},
  };
  for (const Case& c : cases) {
    auto input = problem(c.actions, {at, road}, {}, c.statements);
    auto output = Grounder(input, false, c.prune, true, TwoChanges::always_interfere, c.leave_out)
                      .get_problem();
    EXPECT_EQ(output->expressions.count(no_loop), c.kept ? 1u : 0u) << c.what;
    // The other initial values stay, and the caller's problem keeps them all.
    EXPECT_EQ(output->expressions.size(), input->expressions.size() - (c.kept ? 0 : 1)) << c.what;
    EXPECT_EQ(input->expressions.count(no_loop), 1u) << c.what;
  }
}

// drive(r, from, to) reads length(from, to), a number that the initial state
// gives for (l1, l2) and (l2, l1) only; (l1, l1) and (l2, l2) have none.
class UndefinedLengthTest : public StaticPruningTest {
 protected:
  Node* length_of(Node* a, Node* b) { return ef.make_fluent_reference(length, {a, b}); }

  // The action whose statement `reading` makes of length(from, to) and the
  // drive's references.
  ActionPtr drive_reading(const std::function<Node*(Node* length_from_to)>& reading) {
    auto r = parameter("r", robot), from = parameter("from", loc), to = parameter("to", loc);
    Node* at_to = ef.make_fluent_reference(at, {ref(r), ref(to)});
    return mf.make_action(
        "drive", {}, false, {r, from, to},
        {reading(length_of(ref(from), ref(to))), at_end(ef.make_assign(at_to, truth(true)))}, {});
  }
  ActionPtr resurvey() {
    auto from = parameter("from", loc), to = parameter("to", loc);
    return mf.make_action("resurvey", {}, false, {from, to},
                          {at_end(ef.make_assign(length_of(ref(from), ref(to)), number(1)))}, {});
  }
  std::vector<Node*> initial_lengths() {
    return {at_start(ef.make_assign(length_of(ref(l1), ref(l2)), number(4))),
            at_time(0, ef.make_assign(length_of(ref(l2), ref(l1)), number(5)))};
  }
  std::vector<Node*> initial_lengths_and(Node* statement) {
    std::vector<Node*> statements = initial_lengths();
    statements.push_back(statement);
    return statements;
  }

  std::shared_ptr<model::FluentImpl> odometer =
      mf.make_fluent("odometer", mf.make_rational_type(), {}, {});
  std::shared_ptr<model::FluentImpl> length = mf.make_fluent(
      "length", mf.make_rational_type(), {}, {parameter("a", loc), parameter("b", loc)});
};

TEST_F(UndefinedLengthTest, ReadsOfStaticNumbersWithoutValuePrune) {
  Node* duration = ef.make_duration_anchor();
  Node* odometer_ref = ef.make_fluent_reference(odometer, {});
  auto in_duration = [&](Node* l) { return ef.make_equals(duration, ef.make_div(l, number(2))); };
  auto in_condition = [&](Node* l) {
    return over_all(ef.make_or(ef.make_lt(l, number(9)), ef.make_not(truth(true))));
  };
  auto in_effect = [&](Node* l) {
    return at_end(ef.make_increase(odometer_ref, ef.make_plus(l, number(1))));
  };
  const Origins defined_only = {"drive_0=drive(r1, l2, l1)", "drive_1=drive(r1, l1, l2)"};
  struct Case {
    const char* what;
    std::vector<ActionPtr> actions;
    std::vector<Node*> statements;
    bool by_initial_state;
    Origins expected;
  };
  const std::vector<Case> cases = {
      {"in the duration", {drive_reading(in_duration)}, initial_lengths(), true, defined_only},
      {"in a condition", {drive_reading(in_condition)}, initial_lengths(), true, defined_only},
      {"in an effect's value", {drive_reading(in_effect)}, initial_lengths(), true, defined_only},
      {"an action assigns length later",
       {drive_reading(in_duration), resurvey()},
       initial_lengths(),
       true,
       kEveryCombination},
      {"a timed effect gives length(l1, l1) a value",
       {drive_reading(in_duration)},
       initial_lengths_and(at_time(3, ef.make_assign(length_of(ref(l1), ref(l1)), number(2)))),
       true,
       kEveryCombination},
      {"an initial value that is not a number",
       {drive_reading(in_duration)},
       initial_lengths_and(
           at_start(ef.make_assign(length_of(ref(l1), ref(l1)), length_of(ref(l1), ref(l2))))),
       true,
       kEveryCombination},
      {"without pruning by the initial state",
       {drive_reading(in_duration)},
       initial_lengths(),
       false,
       kEveryCombination},
  };
  for (const Case& c : cases) {
    auto input = problem(c.actions, {at, length, odometer}, {}, c.statements);
    EXPECT_EQ(drives(input, true, c.by_initial_state), c.expected) << c.what;
  }
}

// Only numbers are taken as undefined: a truth value without initial value
// keeps the action, whatever the planner then makes of it.
TEST_F(UndefinedLengthTest, TruthValuesWithoutValueDoNotPrune) {
  auto input = problem({drive()}, {at, road}, {},
                       {at_start(ef.make_assign(road_of(ref(l1), ref(l2)), truth(true)))});
  EXPECT_EQ(drives(input, true), kEveryCombination);
}

}  // namespace
}  // namespace dravo::testing
