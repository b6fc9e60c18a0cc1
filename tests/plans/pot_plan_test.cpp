/*
 * Checks POTPlan on its own: ids are given in insertion order, steps may or may not have a
 * duration, and the text lists steps and then each step's predecessors. Precedences are
 * deduplicated and refused for steps of another plan, and schedulable_steps returns what may run
 * once a given set of steps is done. The fixture holds one empty plan on the shared environment
 * and a helper that adds an instantaneous a() step.
 */
#include "plans/pot_plan.hpp"

#include "plans_test_support.hpp"

namespace dravo::testing {
namespace {

class POTPlanTest : public PlanTest {
 protected:
  // No duration is given, so the step has has_duration false and duration 0.
  POTPlan::StepPtr add_a(POTPlan& to) { return to.add_step(0, actions["a"], {}, nullptr, nullptr); }

  POTPlan plan{env};
};

TEST_F(POTPlanTest, EmptyPlan) {
  EXPECT_EQ(plan.size(), 0u);
  EXPECT_EQ(plan.kind(), "Partial-Order Temporal Plan");
  EXPECT_EQ(text_of(plan), "Steps to execute:\nSubject to:\n");
}

TEST_F(POTPlanTest, StepsAreNumberedInOrderOfInsertion) {
  auto first = plan.add_step(0, actions["a"], {}, 5, nullptr, nullptr);
  auto second = add_a(plan);
  auto third = plan.add_step(1, actions["a"], {}, 2, nullptr, nullptr);
  // Ids start at 1 and follow insertion, whatever the delay.
  EXPECT_EQ(first->id, 1u);
  EXPECT_EQ(second->id, 2u);
  EXPECT_EQ(third->id, 3u);
  EXPECT_TRUE(first->has_duration);
  EXPECT_FALSE(second->has_duration);
  EXPECT_EQ(second->duration, rational(0));
  EXPECT_EQ(plan.size(), 3u);
  EXPECT_TRUE(plan.get_predecessors(third).empty());
}

TEST_F(POTPlanTest, Text) {
  auto load = plan.add_step(0, actions["load"], {ref("truck1"), ref("pkg1")}, 5, nullptr, nullptr);
  auto move = plan.add_step(rational(3) / 2, actions["move"], {ref("loc1"), ref("loc2")}, nullptr,
                            objects["r1"]);
  auto zero = plan.add_step(0, actions["a"], {}, 0, nullptr, nullptr);
  plan.add_precedence(load, zero);
  plan.add_precedence(move, zero);
  plan.add_precedence(load, move);
  // A delay is shown only when non-zero. Under "Subject to", each step with predecessors is
  // printed as "id > predecessor ids".
  EXPECT_EQ(text_of(plan),
            "Steps to execute:\n"
            " 1) load(truck1, pkg1) with duration 5\n"
            " 2) r1.move(loc1, loc2) with delay 3/2\n"
            " 3) a() with duration 0\n"
            "Subject to:\n"
            " 2 > 1\n"
            " 3 > 1, 2\n");
}

TEST_F(POTPlanTest, Precedences) {
  auto first = add_a(plan);
  auto second = add_a(plan);
  plan.add_precedence(first, second);
  plan.add_precedence(first, second);
  // The repeated precedence is held once in the StepSet.
  EXPECT_EQ(plan.get_predecessors(second), POTPlan::StepSet{first});
  EXPECT_TRUE(plan.get_predecessors(first).empty());

  POTPlan other(env);
  auto stranger = add_a(other);
  const std::string refused =
      "InternalError: Trying to set the precedence of a node that does not belong to this "
      "POTPlan";
  // Either end belonging to another plan is refused, and neither plan changes. other still has its
  // one step's entry and nothing more.
  EXPECT_EQ(error_text([&] { plan.add_precedence(stranger, second); }), refused);
  EXPECT_EQ(error_text([&] { plan.add_precedence(first, stranger); }), refused);
  EXPECT_EQ(plan.get_predecessors(second).size(), 1u);
  EXPECT_EQ(other.predecessors.size(), 1u);

  EXPECT_EQ(error_text([&] { plan.get_predecessors(stranger); }),
            "InternalError: Trying to access precedences of a non-existing step!");
}

TEST_F(POTPlanTest, SchedulableSteps) {
  auto first = add_a(plan);
  auto second = add_a(plan);
  auto third = add_a(plan);
  plan.add_precedence(first, third);
  plan.add_precedence(second, third);

  using Steps = std::vector<POTPlan::StepPtr>;
  // Returns the steps not yet done whose predecessors are all done, in insertion order. It is
  // empty once everything is done.
  EXPECT_EQ(plan.schedulable_steps({}), (Steps{first, second}));
  EXPECT_EQ(plan.schedulable_steps({first}), (Steps{second}));
  EXPECT_EQ(plan.schedulable_steps({first, second}), (Steps{third}));
  EXPECT_EQ(plan.schedulable_steps({first, second, third}), Steps{});
}

}  // namespace
}  // namespace dravo::testing
