/*
 * Checks conversions between the two plan kinds: a TimeTriggeredPlan built from another one or
 * from a POTPlan, and a POTPlan built from a TimeTriggeredPlan or from another POTPlan. Scheduling
 * a partial order places each step at the later of its delay and its predecessors' latest end plus
 * plan-epsilon. A precedence cycle throws TemporalNetworkIsUnsat, while an unknown or null source
 * gives an InternalError. The fixture adds a factory for load steps, a flattener that turns a
 * time-triggered plan into comparable (start, name, duration) tuples, and an empty POTPlan on the
 * fixture environment for each test to fill and convert.
 */
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

#include "plans_test_support.hpp"

namespace dravo::testing {
namespace {

// A plan kind the conversions do not know.
class OtherPlan : public Plan {
 public:
  using Plan::Plan;
  // Trivial overrides only: this plan is used as a source that both conversions reject in
  // UnknownOrMissingPlans.
  unsigned long size() const override { return 0; }
  std::string kind() const override { return "Other"; }
  std::ostream& print(std::ostream& out) const override { return out; }
};

class PlanConversionTest : public PlanTest {
 protected:
  // Builds a durative load of truck1 and pkg1. Start and duration are the only parts the tests
  // vary.
  std::shared_ptr<TimeTriggeredStep> load_at(const rational& start, const rational& duration) {
    return std::make_shared<TimeTriggeredStep>(start, actions["load"],
                                               std::vector<Node*>{ref("truck1"), ref("pkg1")},
                                               duration, nullptr, nullptr);
  }

  // (start time, action name, duration) of every step in plan order.
  static std::vector<std::tuple<rational, std::string, rational>> schedule(
      const TimeTriggeredPlan& plan) {
    std::vector<std::tuple<rational, std::string, rational>> result;
    // steps maps a start time to the steps that begin then. The expectations below list times in
    // ascending order and, within one time, the order in which add_step received them.
    for (const auto& [time, at_time] : plan.steps) {
      for (const auto& step : at_time) {
        result.emplace_back(step->start_time, step->action->name(), step->duration);
      }
    }
    return result;
  }

  // A fresh empty plan for every test. Tests add steps and precedences to it and then hand it to a
  // converting constructor.
  std::shared_ptr<POTPlan> pot = std::make_shared<POTPlan>(env);
};

TEST_F(PlanConversionTest, TimeTriggeredCopySharesSteps) {
  auto source = std::make_shared<TimeTriggeredPlan>(env);
  auto late = load_at(2, 1);
  auto early = load_at(0, 1);
  auto also_early = load_at(0, 3);
  source->add_step(late);
  source->add_step(early);
  source->add_step(also_early);

  // Copying from a shared TimeTriggeredPlan keeps the same step pointers, so the equality check
  // compares identities, not clones.
  TimeTriggeredPlan copy(source);
  EXPECT_EQ(copy.steps, source->steps);
  // early and also_early both start at 0, and early was added first, so it stays first in its
  // bucket although late was added before both.
  EXPECT_EQ(copy.steps.at(0)[0], early);
}

TEST_F(PlanConversionTest, SchedulesPredecessorsEpsilonApart) {
  auto first = pot->add_step(0, actions["a"], {}, 2, nullptr, nullptr);
  auto second =
      pot->add_step(1, actions["load"], {ref("truck1"), ref("pkg1")}, 3, nullptr, nullptr);
  pot->add_precedence(first, second);

  TimeTriggeredPlan scheduled(pot);
  using Schedule = decltype(schedule(scheduled));
  // second's own delay 1 is earlier than first's end 0 + 2, so it starts at 2 plus the default
  // epsilon. This expectation pins that epsilon at 1/100, giving 3.01.
  EXPECT_EQ(schedule(scheduled), (Schedule{{0, "a", 2}, {rational(301) / 100, "load", 3}}));
  EXPECT_EQ(text_of(scheduled), "0: a() [2]\n3.01: load(truck1, pkg1) [3]\n");
  // Only the printing changes: the same start is shown as an exact fraction instead of a decimal.
  set_rational_precision(true);
  EXPECT_EQ(text_of(scheduled), "0: a() [2]\n301/100: load(truck1, pkg1) [3]\n");
}

TEST_F(PlanConversionTest, StartsAfterTheLatestPredecessorWithTheConfiguredEpsilon) {
  env.configuration.set_value("plan-epsilon", "0.5");
  auto short_one = pot->add_step(0, actions["a"], {}, 1, nullptr, nullptr);
  auto long_one = pot->add_step(1, actions["a"], {}, 3, nullptr, nullptr);
  auto last = pot->add_step(0, actions["a"], {}, nullptr, nullptr);
  pot->add_precedence(short_one, last);
  pot->add_precedence(long_one, last);

  TimeTriggeredPlan scheduled(pot);
  using Schedule = decltype(schedule(scheduled));
  // long_one ends at 1 + 3; the instantaneous last step gets a duration of 0.
  EXPECT_EQ(schedule(scheduled), (Schedule{{0, "a", 1}, {1, "a", 3}, {rational(9) / 2, "a", 0}}));
  // last was added without a duration, yet the converted step reports one: the 0 it was given is
  // explicit.
  EXPECT_TRUE(scheduled.steps.at(rational(9) / 2)[0]->has_duration);
}

// The schedule keeps every separation exactly, however large plan-epsilon is:
// a hundredth of it (5 here) must not pass as "close enough".
TEST_F(PlanConversionTest, KeepsSeparationsExactlyAtALargeEpsilon) {
  env.configuration.set_value("plan-epsilon", "500");
  auto turn = pot->add_step(0, actions["a"], {}, 5, nullptr, nullptr);
  auto instant = pot->add_step(0, actions["a"], {}, 0, nullptr, nullptr);
  auto calibrate = pot->add_step(0, actions["a"], {}, 1, nullptr, nullptr);
  pot->add_precedence(instant, calibrate);
  pot->add_precedence(turn, calibrate);

  TimeTriggeredPlan scheduled(pot);
  using Schedule = decltype(schedule(scheduled));
  // calibrate starts at turn's end 5 plus 500, so 505. It is then exactly 500 after turn's end and
  // 505 after instant's end at 0, and both separations must hold.
  EXPECT_EQ(schedule(scheduled), (Schedule{{0, "a", 5}, {0, "a", 0}, {505, "a", 1}}));
}

TEST_F(PlanConversionTest, WithoutPrecedencesEveryStepStartsAtItsDelay) {
  pot->add_step(rational(7) / 2, actions["a"], {}, 1, nullptr, nullptr);
  pot->add_step(0, actions["a"], {}, 1, nullptr, nullptr);
  TimeTriggeredPlan scheduled(pot);
  using Schedule = decltype(schedule(scheduled));
  // With no precedences the start is just the delay, and the step added second comes first because
  // 0 < 7/2.
  EXPECT_EQ(schedule(scheduled), (Schedule{{0, "a", 1}, {rational(7) / 2, "a", 1}}));
}

TEST_F(PlanConversionTest, CycleOfPrecedencesCannotBeScheduled) {
  auto first = pot->add_step(0, actions["a"], {}, 1, nullptr, nullptr);
  auto second = pot->add_step(0, actions["a"], {}, 1, nullptr, nullptr);
  pot->add_precedence(first, second);
  pot->add_precedence(second, first);
  // The two steps require each other to come first, so the constructor itself throws and no plan
  // is produced.
  EXPECT_THROW(TimeTriggeredPlan{pot}, TemporalNetworkIsUnsat);
}

TEST_F(PlanConversionTest, TimeTriggeredToPartialOrder) {
  auto source = std::make_shared<TimeTriggeredPlan>(env);
  Node* post = ef.make_boolean_constant(true);
  source->add_step(
      std::make_shared<TimeTriggeredStep>(2, actions["a"], std::vector<Node*>{}, post, nullptr));
  source->add_step(load_at(0, 1));
  source->add_step(std::make_shared<TimeTriggeredStep>(
      0, actions["move"], std::vector<Node*>{ref("loc1"), ref("loc2")}, 4, nullptr, objects["r1"]));

  POTPlan converted(source);
  // Steps are renumbered by start time, and by insertion within one time. Each start becomes a
  // delay that is printed only when non-zero. No precedences are produced, so "Subject to" is
  // empty.
  EXPECT_EQ(text_of(converted),
            "Steps to execute:\n"
            " 1) load(truck1, pkg1) with duration 1\n"
            " 2) r1.move(loc1, loc2) with duration 4\n"
            " 3) a() with delay 2 with duration 0\n"
            "Subject to:\n");
  // steps_by_id is indexed from 0 while printed ids start at 1, so steps[2] is step 3, the a()
  // step.
  const auto steps = converted.steps_by_id();
  EXPECT_TRUE(steps[2]->has_duration);
  EXPECT_EQ(steps[2]->post_condition, post);
  // The last TimeTriggeredStep constructor argument survives the conversion as the step's
  // instance.
  EXPECT_EQ(steps[1]->instance, objects["r1"]);
}

TEST_F(PlanConversionTest, ThereAndBackKeepsTheSchedule) {
  auto source = std::make_shared<TimeTriggeredPlan>(env);
  source->add_step(load_at(rational(10) / 3, 2));
  source->add_step(
      std::make_shared<TimeTriggeredStep>(0, actions["a"], std::vector<Node*>{}, nullptr, nullptr));
  source->add_step(load_at(0, 5));
  source->add_step(load_at(rational(10) / 3, 1));

  auto there = std::make_shared<POTPlan>(source);
  TimeTriggeredPlan back(there);
  using Schedule = decltype(schedule(back));
  // The round trip keeps every start and the insertion order within one time. The a step, given no
  // duration, comes back with duration 0.
  EXPECT_EQ(schedule(back), (Schedule{{0, "a", 0},
                                      {0, "load", 5},
                                      {rational(10) / 3, "load", 2},
                                      {rational(10) / 3, "load", 1}}));
}

TEST_F(PlanConversionTest, PartialOrderCopyKeepsPrecedences) {
  auto first = pot->add_step(0, actions["a"], {}, 1, nullptr, nullptr);
  auto second = pot->add_step(1, actions["a"], {}, nullptr, nullptr);
  pot->add_precedence(first, second);

  POTPlan copy(pot);
  const auto steps = copy.steps_by_id();
  ASSERT_EQ(steps.size(), 2u);
  // The copy has new step objects, so precedences are checked through the copy's own steps, not
  // the originals.
  EXPECT_NE(steps[0], first);
  EXPECT_EQ(copy.get_predecessors(steps[1]), POTPlan::StepSet{steps[0]});
  EXPECT_TRUE(copy.get_predecessors(steps[0]).empty());
  EXPECT_TRUE(steps[1]->has_duration);  // copies are durative
  // The delay of 1 carries over unchanged although second had no duration.
  EXPECT_EQ(steps[1]->delay, rational(1));
}

TEST_F(PlanConversionTest, UnknownOrMissingPlans) {
  auto other = std::make_shared<OtherPlan>(env);
  const std::string to_time_triggered =
      "InternalError: No known conversion to TimeTriggeredPlan from the specified plan";
  const std::string to_partial_order =
      "InternalError: No known conversion to POTPlan from the specified plan";
  // An unknown kind and a null pointer give the same message, for both target kinds.
  EXPECT_EQ(error_text([&] { TimeTriggeredPlan{other}; }), to_time_triggered);
  EXPECT_EQ(error_text([&] { TimeTriggeredPlan{std::shared_ptr<Plan>()}; }), to_time_triggered);
  EXPECT_EQ(error_text([&] { POTPlan{other}; }), to_partial_order);
  EXPECT_EQ(error_text([&] { POTPlan{std::shared_ptr<Plan>()}; }), to_partial_order);
}

}  // namespace
}  // namespace dravo::testing
