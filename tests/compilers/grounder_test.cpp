// The grounder's output problem apart from the ground actions: fluents,
// constants, names, metrics, statements, the flatness check and its log.

#include "compilers/grounder.hpp"

#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

using model::Grounder;

// Names come in the order the fluents container iterates them, and the tests below compare that
// order against whole lists.
std::vector<std::string> fluent_names(const model::ProblemInstanceImpl& problem) {
  std::vector<std::string> names;
  for (const auto& [name, fluent] : problem.fluents) names.push_back(name);
  return names;
}

// With the first parameter fastest, r2 (index 1) and l1 (index 0) give 1 + (number of robots) * 0
// = 1, whatever the count of robots is, hence at_1.
TEST_F(RobotsTest, GroundFluentsAreNumberedWithTheFirstParameterFastest) {
  Node* goal = at_end(ef.make_fluent_reference(at, {ref(r2), ref(l1)}));
  auto input = problem({}, {at}, {}, {goal});
  // The second argument turns on grounding of fluents, and the third turns on pruning of actions.
  Grounder grounder(input, true, true);
  auto output = grounder.get_problem();

  EXPECT_EQ(fluent_names(*output),
            (std::vector<std::string>{"at_0", "at_1", "at_2", "at_3", "at_4", "at_5"}));
  ASSERT_EQ(output->expressions.size(), 1u);
  // The goal is rewritten to a reference to the ground fluent, with no arguments.
  EXPECT_EQ(printed(*output->expressions.begin()),
            printed(at_end(ef.make_fluent_reference(output->fluents.at("at_1"), {}))));
  EXPECT_NE(printed(*output->expressions.begin()).find("at_1"), std::string::npos);
  // The input is unchanged.
  EXPECT_EQ(*input->expressions.begin(), goal);
  EXPECT_EQ(fluent_names(*input), std::vector<std::string>{"at"});
}

// A zero-argument input fluent named at_1 takes that name, so the six ground fluents are numbered
// 0 and 2 through 6, and the input's fluent object is kept under its own name.
TEST_F(RobotsTest, GroundNamesSkipNamesTheInputDeclares) {
  auto taken = mf.make_fluent("at_1", mf.make_boolean_type(), {}, {});
  auto output = Grounder(problem({}, {at, taken}, {}, {}), true, true).get_problem();
  // at_1 is the input's own; the ground fluents are at_0, at_2, ..., at_6.
  EXPECT_EQ(fluent_names(*output),
            (std::vector<std::string>{"at_0", "at_1", "at_2", "at_3", "at_4", "at_5", "at_6"}));
  EXPECT_EQ(output->fluents.at("at_1"), taken);
}

// Which ground fluent an application of `fluent` to `values` becomes.
class DomainOrderTest : public CompilerTest {
 protected:
  // The only statement is the reference, so the single output expression prints as the name of the
  // ground fluent it became.
  std::string ground_name(const std::shared_ptr<model::FluentImpl>& fluent,
                          const std::vector<Node*>& values) {
    auto input = problem({}, {fluent}, {}, {ef.make_fluent_reference(fluent, values)});
    auto output = Grounder(input, true, true).get_problem();
    return printed(*output->expressions.begin());
  }
};

// The domain sizes are 2 booleans, 3 integers (2 to 4), 1 rational and 2 base objects, which gives
// 2 * 3 * 1 * 2 = 12 fluents. q adds nothing to the index.
TEST_F(DomainOrderTest, EveryFiniteKindEnumeratesInItsOrder) {
  auto base = mf.make_user_type("base");
  auto sub = mf.make_user_type("sub");
  sub->add_base_type(base);
  types = {base, sub};
  auto b1 = mf.make_instance("b1", base), b2 = mf.make_instance("b2", base);
  objects = {b1, b2, mf.make_instance("a_sub", sub)};
  auto f = mf.make_fluent("f", mf.make_boolean_type(), {},
                          {parameter("b", mf.make_boolean_type()),
                           parameter("i", mf.make_integer_type(integer(2), integer(4))),
                           parameter("q", mf.make_rational_type(rational(1, 2), rational(1, 2))),
                           parameter("o", base)});
  Node* half = ef.make_rational_constant(rational(1, 2));
  Node* yes = ef.make_boolean_constant(true);
  Node* no = ef.make_boolean_constant(false);
  // Index b + 2 (i - 2) + 6 o: true before false, 2 before 4, and the object
  // of the subtype is no value of base.
  EXPECT_EQ(ground_name(f, {yes, number(2), half, ref(b1)}), "f_0");
  EXPECT_EQ(ground_name(f, {no, number(2), half, ref(b1)}), "f_1");
  EXPECT_EQ(ground_name(f, {no, number(4), half, ref(b1)}), "f_5");
  EXPECT_EQ(ground_name(f, {yes, number(3), half, ref(b2)}), "f_8");
  auto output = Grounder(problem({}, {f}, {}, {}), true, true).get_problem();
  EXPECT_EQ(output->fluents.size(), 12u);
}

// f ranges over a type with no objects, so it has no ground fluents. g's only parameter is
// unbounded, so g has nothing to enumerate. h enumerates only its boolean.
TEST_F(CompilerTest, FluentsOverEmptyOrInfiniteDomains) {
  auto empty = mf.make_user_type("empty");
  types = {empty};
  auto unbounded = parameter("n", mf.make_integer_type());
  auto f = mf.make_fluent("f", mf.make_boolean_type(), {}, {parameter("e", empty)});
  auto g = mf.make_fluent("g", mf.make_boolean_type(), {}, {unbounded});
  auto h = mf.make_fluent(
      "h", mf.make_integer_type(), {},
      {parameter("b", mf.make_boolean_type()), parameter("n", mf.make_integer_type())});
  Node* h_true = ef.make_fluent_reference(h, {ef.make_boolean_constant(true), number(7)});
  // h(true, 7) takes index 0 for true, and the unbounded value 7 stays as the argument of h_0.
  auto output = Grounder(problem({}, {f, g, h}, {}, {h_true}), true, true).get_problem();
  // f disappears, g stays as it is, h keeps its unbounded parameter as a new one.
  EXPECT_EQ(fluent_names(*output), (std::vector<std::string>{"g", "h_0", "h_1"}));
  EXPECT_EQ(output->fluents.at("g"), g);
  const auto& kept = output->fluents.at("h_0")->parameters();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]->name(), "n");
  // h_0's parameter n is a new object, not h's own parameter.
  EXPECT_NE(kept[0], h->parameters()[1]);
  EXPECT_EQ(printed(*output->expressions.begin()), "h_0(7)");
}

// With the second flag false, fluents and constants are the same objects as the input's, and
// instances, types, statements and label orderings compare equal.
TEST_F(RobotsTest, WithoutGroundFluentsEverythingIsShared) {
  Node* goal = at_end(ef.make_fluent_reference(at, {ref(r2), ref(l1)}));
  auto c = mf.make_constant("c", mf.make_integer_type(), {}, {parameter("r", robot)}, {});
  auto input = problem({}, {at}, {c}, {goal});
  input->add_labels_ordering(ef.make_label_reference("a"), ef.make_label_reference("b"));
  auto output = Grounder(input, false, true).get_problem();
  EXPECT_EQ(output->fluents.at("at"), at);
  EXPECT_EQ(output->constants.at("c"), c);
  EXPECT_EQ(output->instances_by_name, input->instances_by_name);
  EXPECT_EQ(output->user_types, input->user_types);
  EXPECT_EQ(output->expressions, input->expressions);
  EXPECT_EQ(output->labels_ordering, input->labels_ordering);
}

class GroundConstantsTest : public CompilerTest {
 protected:
  // c's value is defined for true only (5), so c(false) has no value.
  GroundConstantsTest() {
    auto value = std::make_shared<model::FunctionValueImpl>();
    value->add_assignment({ef.make_boolean_constant(true)}, number(5));
    c = mf.make_constant("c", mf.make_integer_type(), {}, {parameter("b", mf.make_boolean_type())},
                         {{"", value}});
  }
  std::shared_ptr<model::ConstantImpl> c;
};

// The same grounder is asked twice. The configuration is read when get_problem runs, so setting
// pddl after construction changes the outcome, and c(false) then gets a value object with no
// assignments.
TEST_F(GroundConstantsTest, AConstantWithoutSomeValueFailsUnlessPddl) {
  Grounder grounder(problem({}, {}, {c}, {}), true, true);
  EXPECT_EQ(error_text([&] { grounder.get_problem(); }),
            "InternalError: Constants values are not fully defined!");

  env.configuration.set_value("pddl", true);
  auto output = grounder.get_problem();
  ASSERT_EQ(output->constants.size(), 2u);
  EXPECT_EQ(output->constants.at("c_0")->value()->default_value(), number(5));
  auto missing = output->constants.at("c_1")->value();
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->has_assignments());
}

// An unbounded integer parameter cannot be enumerated for a constant, and the grounder refuses it
// instead of keeping it as a parameter the way it does for fluents.
TEST_F(GroundConstantsTest, ConstantsWithInfiniteParametersAreRefused) {
  auto d = mf.make_constant("d", mf.make_integer_type(), {},
                            {parameter("n", mf.make_integer_type())}, {});
  EXPECT_EQ(error_text([&] { Grounder(problem({}, {}, {d}, {}), true, true).get_problem(); }),
            "InternalError: Ground all not supported for Constant with infinite formal "
            "parameters!");
}

// A user type that owns a fluent makes the model nested. The check runs even with fluent grounding
// off.
TEST_F(RobotsTest, RefusesAProblemThatIsNotFlat) {
  auto nested = mf.make_user_type("nested");
  nested->add_fluent(mf.make_fluent("inner", mf.make_boolean_type(), {}, {}));
  types.push_back(nested);
  Grounder grounder(problem({}, {at}, {}, {}), false, true);
  EXPECT_EQ(error_text([&] { grounder.get_problem(); }),
            "InternalError: The grounding phase can be only applied to flattened models!");
}

// A type that owns only a constant still counts as flat.
TEST_F(RobotsTest, TypesWithOnlyConstantsKeepAProblemFlat) {
  robot->add_constant(mf.make_constant("speed", mf.make_integer_type(), {}, {}, {}));
  EXPECT_NO_THROW(Grounder(problem({}, {at}, {}, {}), false, true).get_problem());
}

TEST_F(RobotsTest, SetTypedParametersCannotBeGround) {
  auto robots = mf.make_set_type(robot);  // parameters hold their types weakly
  auto f = mf.make_fluent("f", mf.make_boolean_type(), {}, {parameter("s", robots)});
  EXPECT_EQ(error_text([&] { Grounder(problem({}, {f}, {}, {}), true, true).get_problem(); }),
            "InternalError: Found an undefined finite-domain type");
}

// The input order is costs, makespan, minimize. The output keeps the relative order of the others
// and moves the action costs to the end as a new metric keyed by the ground tick.
TEST_F(RobotsTest, MetricsKeepTheirOrderWithActionCostsLast) {
  auto tick = mf.make_action("tick", {}, false, {}, {}, {});
  auto costs = std::make_shared<model::MinimizeActionCost>();
  costs->add_cost(tick, number(3));
  auto makespan = std::make_shared<model::MinimizeMakespan>();
  Node* lifted = ef.make_fluent_reference(at, {ref(r1), ref(l1)});
  auto minimize = std::make_shared<model::MinimizeExpressionOnFinalValue>(lifted);
  auto output = Grounder(problem({tick}, {at}, {}, {}, {costs, makespan, minimize}), true, true)
                    .get_problem();
  ASSERT_EQ(output->metrics.size(), 3u);
  EXPECT_EQ(output->metrics[0], makespan);
  auto ground_minimize =
      std::static_pointer_cast<model::MinimizeExpressionOnFinalValue>(output->metrics[1]);
  // at(r1, l1) has index 0 + n * 0 = 0, hence at_0.
  EXPECT_EQ(printed(ground_minimize->expression), "at_0");
  ASSERT_EQ(output->metrics[2]->kind, model::MINIMIZE_ACTION_COST);
  auto ground_costs = std::static_pointer_cast<model::MinimizeActionCost>(output->metrics[2]);
  EXPECT_NE(ground_costs, costs);
  EXPECT_EQ(ground_costs->costs.at(output->actions.at("tick")), number(3));

  // Two action-cost metrics are refused even with fluent grounding off.
  auto twice = problem({tick}, {at}, {}, {}, {costs, costs});
  EXPECT_EQ(error_text([&] { Grounder(twice, false, true).get_problem(); }),
            "InternalError: Multiple MINIMIZE_ACTION_COST metrics");
}

TEST_F(RobotsTest, LogsItsPhasesAtDebugLevel) {
  objects = {r1, l1, l2};
  auto input = problem({move_action()}, {at}, {}, {});
  LogCapture debug(4);
  Grounder(input, false, true).get_problem();
  const std::string text = debug.text();
  // Each phase line is looked up separately, so their order is not checked.
  for (const char* line :
       {"DEBUG: Grounder started!\n", "DEBUG: --> Re-introduce the top-level instances\n",
        "DEBUG: --> Re-introduce the top-level fluents and constants\n",
        "DEBUG: --> Re-introduce the user types\n", "DEBUG: --> Ground the actions\n",
        "DEBUG: --> Re-introduce all the expressions\n",
        "DEBUG: Grounding completed! (2 actions resulting)\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

TEST_F(RobotsTest, LogsNothingBelowDebugLevel) {
  // At level 3 the grounder writes nothing to the log.
  LogCapture info(3);
  Grounder(problem({move_action()}, {at}, {}, {}), false, true).get_problem();
  EXPECT_EQ(info.text(), "");
}

}  // namespace
}  // namespace dravo::testing
