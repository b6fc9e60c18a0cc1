/*
 * Checks that the evaluator reading a search state through a fluent index and the evaluator
 * reading a map of fluent values agree on the same expressions, and how they differ on
 * out-of-range arguments and on missing values. The fixture builds both inputs from one list:
 * add_slot numbers each ground fluent reference in insertion order and records its value, and
 * filled_state copies every recorded value into a fresh state. Constants with and without values
 * let the tests reach both results and errors.
 */
#include "plans/expression_evaluator.hpp"

#include "expressions/print_expression.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "plans_test_support.hpp"

namespace dravo::testing {
namespace {

// State: at(o) and fuel(o) for truck1 and pkg1, level(i) for i in 0..3.
// Constants: home = truck1, capacity(truck1) = 10 (no other value),
// bonus(integer [0, 3] i) = 1 for every i, and speed without any value.
class ExpressionEvaluatorTest : public PlanTest {
 protected:
  ExpressionEvaluatorTest() {
    // The type of object x1 serves as the parameter type of at, fuel and capacity.
    auto thing = objects["x1"]->type();
    auto small = mf.make_integer_type(0, 3);
    at = mf.make_fluent("at", mf.make_boolean_type(), {}, {parameter("o", thing)});
    fuel = mf.make_fluent("fuel", mf.make_integer_type(), {}, {parameter("o", thing)});
    level = mf.make_fluent("level", mf.make_boolean_type(), {}, {parameter("i", small)});
    home = mf.make_constant("home", thing, {}, {},
                            {{"", std::make_shared<model::FunctionValueImpl>(ref("truck1"))}});
    auto capacities = std::make_shared<model::FunctionValueImpl>();
    // Only truck1 gets a capacity, so capacity(pkg1) has no value.
    capacities->add_assignment({ref("truck1")}, integer_constant(10));
    capacity = mf.make_constant("capacity", mf.make_integer_type(), {}, {parameter("o", thing)},
                                {{"", capacities}});
    bonus =
        mf.make_constant("bonus", mf.make_integer_type(), {}, {parameter("i", small)},
                         {{"", std::make_shared<model::FunctionValueImpl>(integer_constant(1))}});
    speed = mf.make_constant("speed", mf.make_integer_type(), {}, {}, {});

    for (const char* object : {"truck1", "pkg1"}) {
      // at is true only for truck1. fuel is 5 for truck1 and 0 for pkg1.
      add_slot(apply(at, {ref(object)}), ef.make_boolean_constant(object == std::string("truck1")));
      add_slot(apply(fuel, {ref(object)}),
               integer_constant(object == std::string("truck1") ? 5 : 0));
    }
    // level(i) is true only when i is 2.
    for (long i = 0; i <= 3; ++i)
      add_slot(apply(level, {integer_constant(i)}), ef.make_boolean_constant(i == 2));
  }

  Node* integer_constant(long value) { return ef.make_integer_constant(integer(value)); }
  Node* apply(const std::shared_ptr<model::FluentImpl>& fluent, const std::vector<Node*>& args) {
    return ef.make_fluent_reference(fluent, args);
  }
  Node* apply(const std::shared_ptr<model::ConstantImpl>& constant,
              const std::vector<Node*>& args) {
    return ef.make_constant_reference(constant, args);
  }
  void add_slot(Node* fluent, Node* value) {
    // The right side is evaluated first, so the first slot gets 0. The eight slots here get 0
    // through 7.
    index[fluent] = index.size();
    values[fluent] = value;
  }
  SearchState filled_state() {
    SearchState state(index.size(), 1);
    // set_value places each value at its index.
    for (const auto& [fluent, value] : values) state.set_value(index, fluent, value);
    return state;
  }

  std::shared_ptr<model::FluentImpl> at, fuel, level;
  std::shared_ptr<model::ConstantImpl> home, capacity, bonus, speed;
  FluentIndex index;
  ExpressionEvaluatorFromMap::FluentValues values;
  // Empty until a test fills or rebuilds it.
  SearchState state = SearchState(0, 0);
};

TEST_F(ExpressionEvaluatorTest, ConditionsAndValues) {
  state = filled_state();
  Node* truck_fuel = apply(fuel, {ref("truck1")});
  Node* home_fuel = apply(fuel, {apply(home, {})});
  const struct {
    Node* expression;
    Node* value;
  } cases[] = {
      {apply(at, {ref("truck1")}), ef.make_boolean_constant(true)},
      {ef.make_and(apply(at, {ref("truck1")}), ef.make_ge(truck_fuel, integer_constant(3))),
       ef.make_boolean_constant(true)},
      {ef.make_and(apply(at, {ref("pkg1")}), ef.make_ge(truck_fuel, integer_constant(3))),
       ef.make_boolean_constant(false)},
      {ef.make_minus(truck_fuel, integer_constant(1)), integer_constant(4)},
      // Arguments are evaluated before the lookup: fuel(home) is fuel(truck1).
      {ef.make_plus(home_fuel, apply(capacity, {apply(home, {})})), integer_constant(15)},
      {apply(level, {ef.make_minus(integer_constant(3), integer_constant(1))}),
       ef.make_boolean_constant(true)},
      {apply(bonus, {integer_constant(2)}), integer_constant(1)},
  };
  for (const auto& c : cases) {
    // Fresh evaluators for each case, one over the state and one over the map, must give the same
    // node.
    ExpressionEvaluator from_state(env, index, state);
    ExpressionEvaluatorFromMap from_map(env, values);
    EXPECT_EQ(from_state(c.expression), c.value) << print_expression(c.expression);
    EXPECT_EQ(from_map(c.expression), c.value) << print_expression(c.expression);
  }
}

TEST_F(ExpressionEvaluatorTest, ArgumentsOutsideTheirParameterTypes) {
  state = filled_state();
  Node* level_five = apply(level, {integer_constant(5)});
  Node* bonus_five = apply(bonus, {integer_constant(5)});
  ExpressionEvaluator from_state(env, index, state);
  // The argument is checked before the state is asked, which would not know level(5).
  EXPECT_EQ(error_text([&] { from_state(level_five); }), "OutOfBoundsValue: ");
  EXPECT_EQ(error_text([&] { from_state(bonus_five); }), "OutOfBoundsValue: ");

  // The map evaluator checks no argument.
  ExpressionEvaluatorFromMap from_map(env, values);
  // bonus(5) is found because bonus has one value for every argument. level(5) is in neither the
  // map nor the index.
  EXPECT_EQ(from_map(bonus_five), integer_constant(1));
  EXPECT_EQ(error_text([&] { from_map(level_five); }),
            "InternalError: Found an unexpected fluent: level(5)");
}

TEST_F(ExpressionEvaluatorTest, MissingValues) {
  // Only at(truck1) is set. The map evaluator still reads the full value map.
  state = SearchState(index.size(), 0);
  state.set_value(index, apply(at, {ref("truck1")}), ef.make_boolean_constant(true));
  ExpressionEvaluatorFromMap from_map(env, values);
  // Both evaluators must fail with the same message, which is then returned for the checks below.
  const auto both = [&](Node* expression) {
    ExpressionEvaluator from_state(env, index, state);
    const std::string text = error_text([&] { from_state(expression); });
    EXPECT_EQ(error_text([&] { from_map(expression); }), text) << print_expression(expression);
    return text;
  };
  EXPECT_EQ(both(apply(speed, {})),
            "InvalidParameterError: Found uninitialized constant in the model: speed");
  // capacity has a value only for truck1.
  EXPECT_EQ(both(apply(capacity, {ref("pkg1")})),
            "InvalidParameterError: Found uninitialized constant in the model: capacity(pkg1)");
  EXPECT_EQ(both(ef.make_parameter_reference(parameter("p", objects["x1"]->type()))),
            "InternalError: Found a parameter reference while FTP planning!");
  EXPECT_EQ(both(ef.make_unresolved_symbol("mystery", {})),
            "InternalError: Found an unresolved symbol while planning!");

  ExpressionEvaluator from_state(env, index, state);
  // fuel(pkg1) has a slot but no value in this state, while fuel(x1) has no slot at all.
  EXPECT_EQ(error_text([&] { from_state(apply(fuel, {ref("pkg1")})); }),
            "InternalError: Found an uninitialized fluent: fuel(pkg1)");
  EXPECT_EQ(error_text([&] { from_state(apply(fuel, {ref("x1")})); }),
            "InternalError: Found an unexpected fluent: fuel(x1)");
}

}  // namespace
}  // namespace dravo::testing
