/*
 * Checks how a time-triggered plan keeps and prints its steps, then the number printer it uses.
 * Steps are kept by start time, steps with the same start in the order they were added, and each
 * prints as "start: [instance.]action(arguments) [duration]", with the bracket only for steps that
 * have a duration. The fixture builds steps from the PlanTest actions and objects and prints them
 * through text_of; set_rational_precision(true) switches times and durations from rounded
 * hundredths to exact fractions. The last two tests call write_plan_number directly with each
 * PlanNumbers kind.
 */
#include "plans/time_triggered_plan.hpp"

#include <sstream>

#include "plans/plan_number.hpp"
#include "plans_test_support.hpp"

namespace dravo::testing {
namespace {

class TimeTriggeredPlanTest : public PlanTest {
 protected:
  // A load(truck1, pkg1) step with a duration and no instance; the parameters are the fixture's
  // object references.
  std::shared_ptr<TimeTriggeredStep> load(const rational& start, const rational& duration) {
    return std::make_shared<TimeTriggeredStep>(start, actions["load"],
                                               std::vector<Node*>{ref("truck1"), ref("pkg1")},
                                               duration, nullptr, nullptr);
  }
  // A step of the parameterless action a, built through the constructor that takes no duration,
  // and with no instance.
  std::shared_ptr<TimeTriggeredStep> a_at(const rational& start) {
    return std::make_shared<TimeTriggeredStep>(start, actions["a"], std::vector<Node*>{}, nullptr,
                                               nullptr);
  }

  // The fixture is rebuilt for every test, so each test starts from an empty plan.
  TimeTriggeredPlan plan{env};
};

TEST_F(TimeTriggeredPlanTest, EmptyPlan) {
  EXPECT_EQ(plan.size(), 0u);
  EXPECT_EQ(plan.kind(), "Time-Triggered Plan");
  EXPECT_EQ(text_of(plan), "");
}

// 5/2 prints as 2.5 when rounded and as the fraction 5/2 when exact.
TEST_F(TimeTriggeredPlanTest, StepLineInBothNumberForms) {
  plan.add_step(load(0, rational(5) / 2));
  EXPECT_EQ(text_of(plan), "0: load(truck1, pkg1) [2.5]\n");
  set_rational_precision(true);
  EXPECT_EQ(text_of(plan), "0: load(truck1, pkg1) [5/2]\n");
}

// With no duration there is no bracket; 10/3 rounds to 3.33, and the instance r1 is written before
// the action name.
TEST_F(TimeTriggeredPlanTest, ObjectActionWithoutDuration) {
  plan.add_step(std::make_shared<TimeTriggeredStep>(rational(10) / 3, actions["move"],
                                                    std::vector<Node*>{ref("loc1"), ref("loc2")},
                                                    nullptr, objects["r1"]));
  EXPECT_EQ(text_of(plan), "3.33: r1.move(loc1, loc2)\n");
  set_rational_precision(true);
  EXPECT_EQ(text_of(plan), "10/3: r1.move(loc1, loc2)\n");
}

// 1/8 = 0.125 prints as 0.13 because a half rounds up, and it comes first although it is added
// after both steps at 2.
TEST_F(TimeTriggeredPlanTest, StepsByStartTimeThenOrderOfAddition) {
  auto first = a_at(2);
  auto second = load(2, 1);
  auto early = load(rational(1) / 8, 0);
  plan.add_step(first);
  plan.add_step(second);
  plan.add_step(early);
  plan.add_step(load(rational(1) / 3, 1));
  plan.add_step(load(rational(2) / 3, 1));

  EXPECT_EQ(plan.size(), 5u);
  EXPECT_EQ(text_of(plan),
            "0.13: load(truck1, pkg1) [0]\n"
            "0.33: load(truck1, pkg1) [1]\n"
            "0.67: load(truck1, pkg1) [1]\n"
            "2: a()\n"
            "2: load(truck1, pkg1) [1]\n");
  // get_steps() is keyed by exact start time; both steps at 2 sit in one list, in the order they
  // were added.
  const auto& at_two = plan.get_steps().at(2);
  ASSERT_EQ(at_two.size(), 2u);
  EXPECT_EQ(at_two[0], first);
  EXPECT_EQ(at_two[1], second);
}

// A zero duration still counts as a duration, and a step without one also stores 0, so only
// has_duration tells them apart.
TEST_F(TimeTriggeredPlanTest, StepConstructors) {
  auto durative = load(1, 0);
  EXPECT_TRUE(durative->has_duration);
  EXPECT_EQ(durative->duration, rational(0));
  auto instant = a_at(1);
  EXPECT_FALSE(instant->has_duration);
  EXPECT_EQ(instant->duration, rational(0));
  EXPECT_EQ(instant->instance, nullptr);
}

// Rounded plan numbers: hundredths, halves up, and every digit of the
// rounded value (never six significant digits or an exponent).
TEST(PlanNumberTest, RoundedText) {
  const struct {
    rational value;
    const char* text;
  } cases[] = {
      {rational(1) / 8, "0.13"},
      {rational(1) / 3, "0.33"},
      {rational(2) / 3, "0.67"},
      {rational(5) / 2, "2.5"},
      {rational(4), "4"},
      {rational(10) / 3, "3.33"},
      {rational(1) / 200, "0.01"},
      {rational(1) / 1000, "0"},
      {rational_from_string("0.105"), "0.11"},
      {rational_from_string("12345.678"), "12345.68"},
      {rational_from_string("123456.7"), "123456.7"},
      {rational(1000000), "1000000"},
      {rational_from_string("98765432109876543210.009"), "98765432109876543210.01"},
      {rational_from_string("-0.126"), "-0.12"},
      {rational_from_string("-0.004"), "0"},
      {rational(-3), "-3"},
  };
  // 1/200 = 0.005 rounds up to 0.01 and 1/1000 goes to 0; 0.105 read from text is exact, so it
  // rounds up to 0.11; 123456.7 and 1000000 keep all their digits; -0.004 prints as 0 with no
  // sign.
  for (const auto& c : cases) {
    std::ostringstream out;
    // The hundredths form is given by its kind alone; the decimal form below also passes places
    // and a minimum.
    write_plan_number(out, c.value, PlanNumbers{PlanNumbers::Kind::hundredths});
    EXPECT_EQ(out.str(), c.text) << c.value;
  }
}

// Decimal plan numbers: a decimal that ends keeps every digit, any other is
// rounded to the places asked; at least the minimum places are written.
TEST(PlanNumberTest, DecimalText) {
  const struct {
    rational value;
    unsigned places;
    unsigned min_places;
    const char* text;
  } cases[] = {
      {rational(10) / 3, 6, 0, "3.333333"},
      {rational(2) / 3, 6, 3, "0.666667"},
      {rational(2) / 3, 9, 0, "0.666666667"},
      {rational(3), 6, 3, "3.000"},
      {rational(0), 6, 3, "0.000"},
      {rational(0), 6, 0, "0"},
      {rational_from_string("2.098"), 0, 0, "2.098"},
      {rational_from_string("2.5"), 6, 3, "2.500"},
      {rational(1) / 1024, 6, 3, "0.0009765625"},
      {rational(1) / 30000000, 6, 0, "0"},
      {rational(1) / 30000000, 8, 3, "0.00000003"},
      {rational(-5) / 2, 6, 0, "-2.5"},
      {rational(-1) / 3, 2, 0, "-0.33"},
      {rational_from_string("98765432109876543210.25"), 6, 3, "98765432109876543210.250"},
  };
  // 2/3 at 6 places rounds its last digit up to 0.666667. 1/1024 ends after ten places, so all ten
  // show although 6 are asked. 1/30000000 does not end: it is 0 at 6 places and 0.00000003 at 8.
  // 2.098 ends, so it keeps its digits even at 0 places.
  for (const auto& c : cases) {
    std::ostringstream out;
    // places limits the digits of a decimal that does not end; min_places pads with zeros, so 3
    // becomes 3.000, while 0 with no minimum stays "0".
    write_plan_number(out, c.value,
                      PlanNumbers{PlanNumbers::Kind::decimal, c.places, c.min_places});
    EXPECT_EQ(out.str(), c.text) << c.value << " at " << c.places << " places";
  }
}

}  // namespace
}  // namespace dravo::testing
