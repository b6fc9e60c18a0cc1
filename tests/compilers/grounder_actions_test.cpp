// Instantiating actions: combinations, pruning, names, new parameters,
// costs and simulated effects.

#include <limits>

#include "compilers/grounder.hpp"
#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "model/user_type.hpp"
#include "plans/search_state.hpp"

namespace dravo::testing {
namespace {

using model::Grounder;

// Names come out in the map's iteration order, and the expected lists in these tests are
// alphabetical.
std::vector<std::string> action_names(const model::ProblemInstanceImpl& problem) {
  std::vector<std::string> names;
  for (const auto& [name, action] : problem.actions) names.push_back(name);
  return names;
}

class MoveTest : public RobotsTest {
 protected:
  // One robot and two locations, so move over r, from and to has 1 × 2 × 2 = 4 combinations.
  MoveTest() { objects = {r1, l1, l2}; }

  // The lifted arguments a ground action stands for.
  std::string origin(const Grounder& grounder, const ActionPtr& ground) {
    // A null instance and no values are passed in, and the lifted action comes back with the
    // arguments the ground action stands for.
    auto [instance, lifted, arguments] = grounder.map_back(nullptr, ground, {});
    std::string text = lifted->name() + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      text += (i ? ", " : "") + printed(arguments[i]);
    }
    return text + ")";
  }
};

TEST_F(MoveTest, PruningDropsCombinationsWithEqualLocations) {
  // The second argument turns off grounding on fluents and the third turns on pruning. The two
  // combinations with from equal to to are pruned, and the names count only the kept ones.
  Grounder grounder(problem({move_action()}, {at}, {}, {}), false, true);
  auto output = grounder.get_problem();
  EXPECT_EQ(action_names(*output), (std::vector<std::string>{"move_0", "move_1"}));
  // r varies fastest, then from, then to: (r1, l2, l1) comes before (r1, l1, l2).
  EXPECT_EQ(origin(grounder, output->actions.at("move_0")), "move(r1, l2, l1)");
  EXPECT_EQ(origin(grounder, output->actions.at("move_1")), "move(r1, l1, l2)");
  // The condition that simplified to true is gone.
  const auto& move_0 = output->actions.at("move_0")->expressions;
  EXPECT_EQ(move_0.size(), 3u);
  EXPECT_EQ(move_0.count(at_start(ef.make_boolean_constant(true))), 0u);
  // Each ground action has every parameter replaced by its value, so none is left.
  EXPECT_FALSE(output->actions.at("move_0")->has_parameters());
}

TEST_F(MoveTest, WithoutPruningEveryCombinationStaysWithItsFalseCondition) {
  // Without pruning all four combinations stay. In order they are (l1, l1), (l2, l1), (l1, l2) and
  // (l2, l2), since from varies before to.
  Grounder grounder(problem({move_action()}, {at}, {}, {}), false, false);
  auto output = grounder.get_problem();
  EXPECT_EQ(action_names(*output),
            (std::vector<std::string>{"move_0", "move_1", "move_2", "move_3"}));
  EXPECT_EQ(origin(grounder, output->actions.at("move_0")), "move(r1, l1, l1)");
  EXPECT_EQ(origin(grounder, output->actions.at("move_3")), "move(r1, l2, l2)");
  Node* false_at_start = at_start(ef.make_boolean_constant(false));
  // move_0 has from equal to to, so its condition simplifies to a start-time false that is kept.
  // move_1 has different locations and no such condition.
  EXPECT_EQ(output->actions.at("move_0")->expressions.count(false_at_start), 1u);
  EXPECT_EQ(output->actions.at("move_1")->expressions.count(false_at_start), 0u);
}

TEST_F(MoveTest, TwoAssignmentsToOneFluentAtOneTimePrune) {
  auto r = parameter("r", robot), from = parameter("from", loc), to = parameter("to", loc);
  Node* at_from = ef.make_fluent_reference(at, {ref(r), ref(from)});
  Node* at_to = ef.make_fluent_reference(at, {ref(r), ref(to)});
  Node* yes = ef.make_boolean_constant(true);
  auto same_time = mf.make_action("same", {}, false, {r, from, to},
                                  {at_start(ef.make_assign(at_from, yes)),
                                   ef.make_assign(at_to, yes)},  // untimed means at start
                                  {});
  auto other_time = mf.make_action(
      "other", {}, false, {r, from, to},
      {at_start(ef.make_assign(at_from, yes)), at_end(ef.make_assign(at_to, yes))}, {});
  auto counter = mf.make_fluent("n", mf.make_integer_type(), {}, {parameter("l", loc)});
  Node* n_from = ef.make_fluent_reference(counter, {ref(from)});
  Node* n_to = ef.make_fluent_reference(counter, {ref(to)});
  auto increases =
      mf.make_action("inc", {}, false, {r, from, to},
                     {ef.make_increase(n_from, number(1)), ef.make_increase(n_to, number(1))}, {});
  auto input = problem({same_time, other_time, increases}, {at, counter}, {}, {});

  // same assigns at(r, from) and at(r, to) both at start, so the two combinations where from
  // equals to touch one atom twice and are pruned. other splits the assignments between start and
  // end, and inc only increases n, so all four of each stay.
  auto pruned = Grounder(input, false, true).get_problem();
  EXPECT_EQ(action_names(*pruned),
            (std::vector<std::string>{"inc_0", "inc_1", "inc_2", "inc_3", "other_0", "other_1",
                                      "other_2", "other_3", "same_0", "same_1"}));
  auto kept = Grounder(input, false, false).get_problem();
  // Without pruning, 3 actions × 4 combinations = 12 are kept.
  EXPECT_EQ(kept->actions.size(), 12u);
}

// For PDDL problems two additions, or two deletions, of one atom at one time
// agree: the action stays. An addition against a deletion prunes either way.
TEST_F(MoveTest, AgreeingAssignmentsPruneOnlyWhenEveryTwoChangesInterfere) {
  auto r = parameter("r", robot), from = parameter("from", loc), to = parameter("to", loc);
  Node* at_from = ef.make_fluent_reference(at, {ref(r), ref(from)});
  Node* at_to = ef.make_fluent_reference(at, {ref(r), ref(to)});
  auto both = [&](const char* name, bool first, bool second) {
    return mf.make_action(name, {}, false, {r, from, to},
                          {at_start(ef.make_assign(at_from, ef.make_boolean_constant(first))),
                           at_start(ef.make_assign(at_to, ef.make_boolean_constant(second)))},
                          {});
  };
  auto input =
      problem({both("adds", true, true), both("deletes", false, false), both("flip", true, false)},
              {at}, {}, {});

  // With agree_when_alike, two additions or two deletions of one atom are allowed, so adds and
  // deletes keep all 4 combinations. flip still loses the 2 where from equals to.
  auto agreeing = Grounder(input, false, true, false, TwoChanges::agree_when_alike).get_problem();
  EXPECT_EQ(action_names(*agreeing),
            (std::vector<std::string>{"adds_0", "adds_1", "adds_2", "adds_3", "deletes_0",
                                      "deletes_1", "deletes_2", "deletes_3", "flip_0", "flip_1"}));
  // By default any two changes to one atom at one time prune, so each action keeps only its 2
  // combinations with distinct locations.
  auto every_two = Grounder(input, false, true).get_problem();
  EXPECT_EQ(action_names(*every_two), (std::vector<std::string>{"adds_0", "adds_1", "deletes_0",
                                                                "deletes_1", "flip_0", "flip_1"}));
}

TEST_F(MoveTest, ACombinationNeedingAConstantWithoutValueIsAlwaysPruned) {
  auto value = std::make_shared<model::FunctionValueImpl>();
  value->add_assignment({ref(l1)}, number(4));
  auto distance = mf.make_constant("distance", mf.make_integer_type(), {}, {parameter("l", loc)},
                                   {{"", value}});
  auto to = parameter("to", loc);
  Node* needs = ef.make_ge(ef.make_constant_reference(distance, {ref(to)}), number(1));
  auto go = mf.make_action("go", {}, false, {to}, {at_start(needs)}, {});
  auto input = problem({go}, {at}, {distance}, {});

  LogCapture debug(4);
  // Pruning is off, yet go(l2) is dropped because distance(l2) has no value. go(l1) is kept and
  // named go_0. Level 4 captures the debug message that explains this.
  auto output = Grounder(input, false, false).get_problem();
  EXPECT_EQ(action_names(*output), std::vector<std::string>{"go_0"});
  EXPECT_NE(debug.text().find("DEBUG: --> Pruning action go because it contains a constant that "
                              "is not initialized: No value for constant distance(l2)\n"),
            std::string::npos);
}

TEST_F(MoveTest, ACostNeedingAConstantWithoutValuePrunesLikeAStatement) {
  auto value = std::make_shared<model::FunctionValueImpl>();
  value->add_assignment({ref(l2)}, number(7));
  auto price =
      mf.make_constant("price", mf.make_integer_type(), {}, {parameter("l", loc)}, {{"", value}});
  auto to = parameter("to", loc);
  auto go = mf.make_action("go", {}, false, {to}, {}, {});
  auto costs = std::make_shared<model::MinimizeActionCost>();
  costs->add_cost(go, ef.make_constant_reference(price, {ref(to)}));
  auto input = problem({go}, {at}, {price}, {}, {costs});

  LogCapture debug(4);
  Grounder grounder(input, false, true);
  // Only price(l2) has a value, so go(l1) is pruned through its cost and not through a statement.
  auto output = grounder.get_problem();
  // Only l2 has a price: the one ground action is named go_0 and has its cost.
  ASSERT_EQ(action_names(*output), std::vector<std::string>{"go_0"});
  EXPECT_EQ(origin(grounder, output->actions.at("go_0")), "go(l2)");
  auto ground_costs = std::static_pointer_cast<model::MinimizeActionCost>(output->metrics.back());
  // The ground cost is the constant's value for l2, which is 7, taken from the last metric of the
  // output.
  EXPECT_EQ(ground_costs->costs.at(output->actions.at("go_0")), number(7));
  EXPECT_NE(debug.text().find("Pruning action go because it contains a constant that is not "
                              "initialized: No value for constant price(l1)"),
            std::string::npos);
}

TEST_F(MoveTest, AnActionWithoutACostFailsOnceAGroundActionIsKept) {
  auto other = mf.make_action("other", {}, false, {}, {}, {});
  auto costs = std::make_shared<model::MinimizeActionCost>();
  costs->add_cost(other, number(1));
  auto input = problem({other, move_action()}, {at}, {}, {}, {costs});
  // other has a cost and move has none, so the error names move.
  EXPECT_EQ(error_text([&] { Grounder(input, false, true).get_problem(); }),
            "InternalError: The following action does not have a cost: move");
}

TEST_F(CompilerTest, ActionsWithoutFiniteParametersKeepTheirNameAndEveryStatement) {
  auto flag = mf.make_fluent("flag", mf.make_boolean_type(), {}, {});
  Node* never = at_start(ef.make_and({ef.make_boolean_constant(false)}));
  auto plain = mf.make_action("plain", {}, false, {}, {never}, {});
  auto n = parameter("n", mf.make_integer_type());
  Node* uses_n = at_start(ef.make_ge(ref(n), ef.make_plus(number(1), number(1))));
  auto open = mf.make_action("open", {}, false, {n}, {uses_n}, {});
  // plain has no parameters and open's only parameter is an unbounded integer, so neither is
  // ground and both keep their names.
  auto output = Grounder(problem({plain, open}, {flag}, {}, {}), false, true).get_problem();

  EXPECT_EQ(action_names(*output), (std::vector<std::string>{"open", "plain"}));
  // The always-false condition is simplified to false but kept, even with pruning on.
  EXPECT_EQ(printed(*output->actions.at("plain")->expressions.begin()),
            printed(at_start(ef.make_boolean_constant(false))));
  const auto& ground_open = output->actions.at("open");
  ASSERT_EQ(ground_open->parameters().size(), 1u);
  EXPECT_EQ(ground_open->parameters()[0]->name(), "n");
  // The ground action gets a new parameter object with the same name, and 1 + 1 in its condition
  // is simplified to 2.
  EXPECT_NE(ground_open->parameters()[0], n);
  Node* expected = at_start(ef.make_ge(ref(ground_open->parameters()[0]), number(2)));
  EXPECT_EQ(*ground_open->expressions.begin(), expected);
}

TEST_F(MoveTest, GroundSimulatedEffectsCallTheLiftedOneWithTheirCombination) {
  std::vector<std::vector<Node*>> calls;
  auto lifted = std::make_shared<model::SimulatedEffectImpl>();
  lifted->timing = ef.make_end_anchor();
  auto to = parameter("to", loc);
  lifted->fluents = {ef.make_fluent_reference(at, {ref(r1), ref(to)})};
  lifted->callback = [&](const SearchState*, const FluentIndex&, const std::vector<Node*>& values) {
    calls.push_back(values);
    return std::vector<Node*>{ef.make_boolean_constant(true)};
  };
  auto go = mf.make_action("go", {}, false, {to}, {}, {lifted});
  auto output = Grounder(problem({go}, {at}, {}, {}), false, true).get_problem();

  // go_0 stands for go(l1) and go_1 for go(l2), so go_1's effect is on at(r1, l2).
  const auto& effects = output->actions.at("go_1")->simulated_effects();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->timing, lifted->timing);
  EXPECT_EQ(effects[0]->fluents,
            std::vector<Node*>{ef.make_fluent_reference(at, {ref(r1), ref(l2)})});
  SearchState state(0, 0);
  // The ground callback is handed (l1, l1), yet the lifted callback records {l2}. It receives the
  // action's combination, not the values passed in.
  auto values = effects[0]->callback(&state, {}, {ref(l1), ref(l1)});
  EXPECT_EQ(values, std::vector<Node*>{ef.make_boolean_constant(true)});
  EXPECT_EQ(calls, std::vector<std::vector<Node*>>{{ref(l2)}});

  // Grounding fluents too is refused, once the action is reached.
  EXPECT_EQ(error_text([&] { Grounder(problem({go}, {at}, {}, {}), true, true).get_problem(); }),
            "InternalError: Grounding on fluents cannot be applied to problem with simulated "
            "effects");
}

TEST_F(CompilerTest, CombinationCountsBeyondSixtyFourBitsAreRefused) {
  // wide is one more than the largest unsigned long, so 0..wide has more values than 64 bits can
  // count.
  integer wide = integer(1) + integer(std::numeric_limits<unsigned long>::max());
  auto huge = mf.make_integer_type(integer(0), wide);
  // 1..2^40 fits, but b's two parameters give 2^40 × 2^40 = 2^80 combinations, beyond 64 bits.
  auto big = mf.make_integer_type(integer(1), integer(1L << 40));
  auto a = mf.make_action("a", {}, false, {parameter("x", huge)}, {}, {});
  auto b = mf.make_action("b", {}, false, {parameter("x", big), parameter("y", big)}, {}, {});
  EXPECT_EQ(error_text([&] { Grounder(problem({a}, {}, {}, {}), false, true).get_problem(); }),
            "InternalError: Found a finite-domain type too large to be ground: " +
                huge->reference_name());
  EXPECT_EQ(error_text([&] { Grounder(problem({b}, {}, {}, {}), false, true).get_problem(); }),
            "InternalError: Too many combinations of parameter values to ground b");
}

}  // namespace
}  // namespace dravo::testing
