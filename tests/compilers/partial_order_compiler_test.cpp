// Fixing the order of each durative action's time points by duration variants.

#include "compilers/partial_order_compiler.hpp"

#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

using model::PartialOrderCompiler;

class PartialOrderTest : public CompilerTest {
 protected:
  // The compiler's constraints and selections use rational constants, so expected values are built
  // with rat.
  Node* rat(long value) { return ef.make_rational_constant(rational(value)); }
  Node* at(Node* time, Node* body) {
    return ef.make_temporal_expression(ef.make_point_interval(time), body);
  }
  Node* start_plus(long c) { return ef.make_plus(start, number(c)); }
  Node* end_minus(long c) { return ef.make_minus(end, number(c)); }
  // Conditions at [start], [start + 3], [end - 1] and [end], plus `extra`.
  ActionPtr example(const std::string& name, const std::vector<Node*>& extra) {
    // The duration is bounded to 2 ≤ d ≤ 10, and the points sit at 0, 3, d − 1 and d; within that
    // range two points meet only at d = 3 (start + 3 with end) and d = 4 (start + 3 with end − 1).
    std::vector<Node*> body{at(start, p), at(start_plus(3), p),     at(end_minus(1), p),
                            at(end, p),   ef.make_ge(d, number(2)), ef.make_le(d, number(10))};
    body.insert(body.end(), extra.begin(), extra.end());
    return mf.make_action(name, {}, false, {}, body, {});
  }
  // get_problem has to run before variants_of can report anything.
  std::vector<std::pair<ActionPtr, Node*>> variants(PartialOrderCompiler& compiler,
                                                    const ActionPtr& origin) {
    compiler.get_problem();
    return compiler.variants_of(origin);
  }
  Node* between(Node* low, Node* high) { return ef.make_and({low, high}); }

  Node* start = ef.make_start_anchor();
  Node* end = ef.make_end_anchor();
  Node* d = ef.make_duration_anchor();
  std::shared_ptr<model::FluentImpl> p_fluent = mf.make_fluent("p", mf.make_boolean_type(), {}, {});
  std::shared_ptr<model::FluentImpl> y_fluent = mf.make_fluent("y", mf.make_integer_type(), {}, {});
  Node* p = ef.make_fluent_reference(p_fluent, {});
  Node* y = ef.make_fluent_reference(y_fluent, {});
};

TEST_F(PartialOrderTest, MeetingDurationsSplitTheRange) {
  // These extras depend on the duration but are not duration bounds, so every variant must keep
  // them.
  Node* grow = at(end, ef.make_assign(y, ef.make_plus(y, d)));
  Node* fuel = at(start, ef.make_ge(y, d));
  auto a = example("a", {grow, fuel});
  auto b = example("b", {});
  PartialOrderCompiler compiler(problem({a, b}, {p_fluent, y_fluent}, {}, {}));
  auto made = variants(compiler, a);
  struct Expected {
    const char* name;
    Node* constraint;
    Node* selection;
  };
  // The meetings at 3 and 4 split [2, 10] into open ranges and point variants, a0 to a4; a0's
  // selection omits the lower bound, and a4's selection reaches 14 while its constraint stops at
  // 10.
  std::vector<Expected> expected{
      {"a0", between(ef.make_ge(d, rat(2)), ef.make_lt(d, rat(3))), ef.make_lt(d, rat(3))},
      {"a1", ef.make_equals(d, rat(3)), ef.make_equals(d, rat(3))},
      {"a2", between(ef.make_gt(d, rat(3)), ef.make_lt(d, rat(4))),
       between(ef.make_gt(d, rat(3)), ef.make_lt(d, rat(4)))},
      {"a3", ef.make_equals(d, rat(4)), ef.make_equals(d, rat(4))},
      {"a4", between(ef.make_gt(d, rat(4)), ef.make_le(d, rat(10))),
       between(ef.make_gt(d, rat(4)), ef.make_lt(d, rat(14)))},
  };
  ASSERT_EQ(made.size(), expected.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    const auto& variant = made[i].first;
    EXPECT_EQ(variant->name(), expected[i].name);
    EXPECT_EQ(made[i].second, expected[i].selection) << expected[i].name;
    // Only the duration constraints give way to the variant's own.
    EXPECT_EQ(variant->expressions.size(), 7u) << expected[i].name;
    EXPECT_TRUE(variant->expressions.count(expected[i].constraint)) << expected[i].name;
    EXPECT_TRUE(variant->expressions.count(grow)) << expected[i].name;
    EXPECT_TRUE(variant->expressions.count(fuel)) << expected[i].name;
  }
  EXPECT_EQ(compiler.variants_of(b).front().first->name(), "b4");

  // A step exactly on a meeting duration maps to the point variant.
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  // A step lasting exactly 3 maps forward to a1, whose constraint is d == 3.
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(0), a, std::vector<Node*>{},
                                                     rational(3), nullptr, nullptr));
  auto forward = compiler.map_forward(plan);
  EXPECT_EQ(forward->get_steps().at(rational(0))[0]->action, made[1].first);
}

TEST_F(PartialOrderTest, WritesMeetingAtOneDurationLeaveNoPointVariant) {
  // y is written at start + 3 and at end - 1: they meet at duration 4.
  auto a = mf.make_action("a", {}, false, {},
                          {at(start_plus(3), ef.make_assign(y, number(1))),
                           at(end_minus(1), ef.make_assign(y, number(2))), ef.make_ge(d, number(2)),
                           ef.make_le(d, number(10))},
                          {});
  PartialOrderCompiler compiler(problem({a}, {y_fluent}, {}, {}));
  auto made = variants(compiler, a);
  // With only the two writes ordered, the single meeting at 4 splits the range into below and
  // above, and no variant lies at d == 4.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].second, ef.make_lt(d, rat(4)));
  EXPECT_EQ(made[1].second, between(ef.make_gt(d, rat(4)), ef.make_lt(d, rat(14))));
}

TEST_F(PartialOrderTest, WithoutLowerBoundTheFirstVariantIsDurationZero) {
  auto a = mf.make_action("a", {}, false, {},
                          {at(start, p), at(start_plus(3), p), at(end_minus(1), p), at(end, p),
                           ef.make_le(d, number(10))},
                          {});
  PartialOrderCompiler compiler(problem({a}, {p_fluent}, {}, {}));
  auto made = variants(compiler, a);
  ASSERT_FALSE(made.empty());
  // Without a lower bound, d == 0, where start meets end, is the first variant.
  EXPECT_EQ(made[0].second, ef.make_equals(d, rat(0)));
  EXPECT_TRUE(made[0].first->expressions.count(ef.make_equals(d, rat(0))));
}

TEST_F(PartialOrderTest, ActionsWithoutInnerPointsOnBothSidesAreCarriedOver) {
  // only_start lacks an end-anchored inner point, only_end lacks a start-anchored one, and
  // unbounded has no upper bound; none of them is split.
  std::vector<ActionPtr> actions{
      mf.make_action("only_start", {}, false, {},
                     {at(start_plus(3), p), at(end, p), ef.make_le(d, number(10))}, {}),
      mf.make_action("only_end", {}, false, {},
                     {at(start, p), at(end_minus(1), p), ef.make_le(d, number(10))}, {}),
      mf.make_action("unbounded", {}, false, {},
                     {at(start_plus(3), p), at(end_minus(1), p), ef.make_ge(d, number(1))}, {}),
  };
  PartialOrderCompiler compiler(problem(actions, {p_fluent}, {}, {}));
  auto output = compiler.get_problem();
  for (const auto& action : actions) {
    // Carried-over actions keep their object identity, and their single selection is the constant
    // true.
    EXPECT_EQ(output->actions.at(action->name()), action);
    auto made = compiler.variants_of(action);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].first, action);
    EXPECT_EQ(made[0].second, ef.make_boolean_constant(true));
  }
}

TEST_F(PartialOrderTest, RefusedInputs) {
  // A duration fixed at 0 is refused when the action has inner points.
  auto zero =
      mf.make_action("a", {}, false, {},
                     {at(start_plus(1), p), at(end_minus(1), p), ef.make_assign(d, number(0))}, {});
  PartialOrderCompiler zero_duration(problem({zero}, {p_fluent}, {}, {}));
  EXPECT_EQ(error_text([&] { zero_duration.get_problem(); }),
            "InternalError: Zero-duration action not allowed!");
  auto costs = [] { return std::make_shared<model::MinimizeActionCost>(); };
  // The same cost metric object given twice still counts as two.
  PartialOrderCompiler two_costs(problem({}, {p_fluent}, {}, {}, {costs(), costs()}));
  EXPECT_EQ(error_text([&] { two_costs.get_problem(); }),
            "InternalError: Multiple MINIMIZE_ACTION_COST metrics");
}

}  // namespace
}  // namespace dravo::testing
