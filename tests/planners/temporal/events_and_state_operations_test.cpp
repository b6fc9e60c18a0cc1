// Events, their printed forms, and the operations that read and write a
// temporal search state's values.

#include "planners/temporal/event.hpp"
#include "planners/temporal/state_operations.hpp"

#include "compilers/compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/simulated_effect.hpp"
#include "planners/temporal/values_only_state.hpp"

namespace dravo::testing {
namespace {

using tp::Event;

// Three fluents: x is an unbounded integer, y an integer in [0, 10] and p a boolean. The
// constructor indexes them and seeds the state with x = 3, y = 7, p = true.
class TemporalStateTest : public CompilerTest {
 protected:
  TemporalStateTest() {
    // Reading `index.size()` before each emplace numbers x, y and p as 0, 1 and 2.
    for (Node* f : {x, y, p}) index.emplace(f, index.size());
    state.override_value(index, x, number(3));
    state.override_value(index, y, number(7));
    state.override_value(index, p, ef.make_boolean_constant(true));
  }
  Node* value(Node* fluent) const { return state.value(index, fluent); }

  std::shared_ptr<model::FluentImpl> x_fluent = mf.make_fluent("x", mf.make_integer_type(), {}, {});
  std::shared_ptr<model::FluentImpl> y_fluent =
      mf.make_fluent("y", mf.make_integer_type(integer(0), integer(10)), {}, {});
  std::shared_ptr<model::FluentImpl> p_fluent = mf.make_fluent("p", mf.make_boolean_type(), {}, {});
  Node* x = ef.make_fluent_reference(x_fluent, {});
  Node* y = ef.make_fluent_reference(y_fluent, {});
  Node* p = ef.make_fluent_reference(p_fluent, {});
  FluentIndex index;
  ValuesOnly state{3, 1};
};

TEST_F(TemporalStateTest, EventsPrintTheirParts) {
  auto a = mf.make_action("a", {}, false, {}, {}, {});
  Node* start = ef.make_start_anchor();
  Node* at_start_p = at_start(p);
  Node* over_all =
      ef.make_temporal_expression(ef.make_closed_interval(start, ef.make_end_anchor()), p);
  auto effect = std::make_shared<model::SimulatedEffectImpl>();
  // A default-constructed Event prints as the plan start.
  EXPECT_EQ(text_of(Event()), "(START_PLAN)");
  EXPECT_EQ(text_of(Event(tp::START_ACTION, at_start_p, a, nullptr, 0, false, nullptr)),
            "(START_ACTION, " + printed(at_start_p) + ", a)");
  // A simulated effect event with no expression prints an empty first part and no expression part.
  EXPECT_EQ(text_of(Event(tp::SIMULATED_EFFECT, nullptr, a, effect, 1, false, nullptr)), "(, a)");
  // The `true` flag adds ", start" to the printed form.
  EXPECT_EQ(text_of(Event(tp::CONDITION, over_all, a, nullptr, 1, true, nullptr)),
            "(CONDITION, " + printed(over_all) + ", a, start)");
  // A kind outside the known values prints as an empty string.
  EXPECT_EQ(text_of(static_cast<tp::EventKind>(9)), "");
}

// Only CONDITION events over a non-point interval are durative, and the open ends of that interval
// decide left-open and right-open. An EFFECT over an open interval answers false to all three.
TEST_F(TemporalStateTest, IntervalTestsOfConditions) {
  Node* start = ef.make_start_anchor();
  Node* end = ef.make_end_anchor();
  auto condition = [&](Node* interval) {
    return Event(tp::CONDITION, ef.make_temporal_expression(interval, p), nullptr, nullptr, 0,
                 false, nullptr);
  };
  struct Case {
    Event event;
    bool durative, left_open, right_open;
  };
  std::vector<Case> cases{
      {condition(ef.make_open_interval(start, end)), true, true, true},
      {condition(ef.make_closed_interval(start, end)), true, false, false},
      {condition(ef.make_left_open_interval(start, end)), true, true, false},
      {condition(ef.make_right_open_interval(start, end)), true, false, true},
      {condition(ef.make_point_interval(start)), false, false, false},
      {Event(tp::EFFECT, ef.make_temporal_expression(ef.make_open_interval(start, end), p), nullptr,
             nullptr, 0, false, nullptr),
       false, false, false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(test.event.is_durative_condition(ef), test.durative) << test.event;
    EXPECT_EQ(test.event.is_left_open_condition(ef), test.left_open) << test.event;
    EXPECT_EQ(test.event.is_right_open_condition(ef), test.right_open) << test.event;
  }
}

TEST_F(TemporalStateTest, ApplyIsSimultaneousAndAllOrNothing) {
  // x := y, y := x swaps.
  ASSERT_TRUE(
      tp::apply(env, state, ef.make_and({ef.make_assign(x, y), ef.make_assign(y, x)}), index));
  // Both right-hand sides are read before any write, so x = 3, y = 7 becomes x = 7, y = 3.
  EXPECT_EQ(value(x), number(7));
  EXPECT_EQ(value(y), number(3));
  // y := 12 leaves y's bounds [0, 10]: nothing is written.
  EXPECT_FALSE(tp::apply(env, state,
                         ef.make_and({ef.make_assign(x, number(1)), ef.make_assign(y, number(12))}),
                         index));
  // The failed apply changed nothing, not even x, whose own write to 1 was within bounds.
  EXPECT_EQ(value(x), number(7));
  EXPECT_EQ(value(y), number(3));
  // The later of two writes of one fluent wins; a single assignment applies too.
  ASSERT_TRUE(tp::apply(env, state,
                        ef.make_and({ef.make_assign(x, number(1)), ef.make_assign(x, number(2))}),
                        index));
  EXPECT_EQ(value(x), number(2));
  ASSERT_TRUE(tp::apply(env, state, ef.make_assign(p, ef.make_boolean_constant(false)), index));
  EXPECT_EQ(value(p), ef.make_boolean_constant(false));
  // An empty conjunction applies and reports success.
  ASSERT_TRUE(tp::apply(env, state, ef.make_and(std::vector<Node*>{}), index));

  Node* increase = ef.make_increase(x, number(1));
  // apply rejects an increase effect with InternalError, and the message includes the printed
  // effect.
  EXPECT_EQ(error_text([&] { tp::apply(env, state, ef.make_and({increase}), index); }),
            "InternalError: Found an unknown effect kind: " + printed(increase));
}

TEST_F(TemporalStateTest, BoundsOfNumericFluents) {
  struct Case {
    Node* value;
    bool within;
  };
  // Both ends of [0, 10] are inside the bounds. The rational 5/2 also passes for the integer
  // fluent y, so only the range is tested here.
  for (const auto& [v, within] :
       std::vector<Case>{{number(0), true},
                         {number(10), true},
                         {ef.make_rational_constant(rational(5, 2)), true},
                         {number(-1), false},
                         {number(11), false}}) {
    EXPECT_EQ(tp::check_bounds(env, y_fluent, v), within) << printed(v);
  }
  // z has a lower bound of 0 and no upper bound shown by the test: 1000000 passes and -1 fails.
  auto at_least = mf.make_fluent("z", mf.make_integer_type(integer(0), true), {}, {});
  EXPECT_TRUE(tp::check_bounds(env, at_least, number(1000000)));
  EXPECT_FALSE(tp::check_bounds(env, at_least, number(-1)));
  EXPECT_TRUE(tp::check_bounds(env, p_fluent, ef.make_boolean_constant(false)));
}

TEST_F(TemporalStateTest, CheckFoldsConditionsToTruthValues) {
  // x = 3 < y = 7 and p is true, so the conjunction folds to true.
  EXPECT_TRUE(tp::check(env, state, ef.make_and(p, ef.make_lt(x, y)), index));
  EXPECT_FALSE(tp::check(env, state, ef.make_gt(x, y), index));
  Node* sum = ef.make_plus(x, number(1));
  // x + 1 folds to 4 rather than a truth value, so check throws and names the folded value.
  EXPECT_EQ(error_text([&] { tp::check(env, state, sum, index); }),
            "InternalError: A boolean constant was expected: " + printed(number(4)));
}

}  // namespace
}  // namespace dravo::testing
