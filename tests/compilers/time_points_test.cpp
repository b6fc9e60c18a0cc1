// Placing time points relative to an action's start or end, and tightening
// duration bounds.

#include "compilers/time_points.hpp"

#include "compilers_test_support.hpp"

namespace dravo::testing {
namespace {

// Fixture holding the three time anchors and the constant 1/2 that the tests combine.
class TimePointsTest : public CompilerTest {
 protected:
  Node* start = ef.make_start_anchor();
  Node* end = ef.make_end_anchor();
  Node* duration = ef.make_duration_anchor();
  Node* half = ef.make_rational_constant(rational(1, 2));
};

// timing yields a pair: whether the offset counts from the start, and the offset. For end − 1/2
// this gives (false, 1/2), so offsets from the end are stored as positive distances before it. A
// bare number counts from the start.
TEST_F(TimePointsTest, TimingOfEachAcceptedForm) {
  using Timing = std::pair<bool, rational>;
  EXPECT_EQ(timing(ef, start), Timing(true, rational(0)));
  EXPECT_EQ(timing(ef, end), Timing(false, rational(0)));
  EXPECT_EQ(timing(ef, ef.make_plus(start, number(2))), Timing(true, rational(2)));
  EXPECT_EQ(timing(ef, ef.make_minus(end, half)), Timing(false, rational(1, 2)));
  EXPECT_EQ(timing(ef, number(3)), Timing(true, rational(3)));
  // start + 0 as the simplifier leaves it: a sum of the anchor alone.
  EXPECT_EQ(timing(ef, ef.make_plus(std::vector<Node*>{start})), Timing(true, rational(0)));
}

// Rejected forms are a point after the end, a point before the start, an anchor that is not the
// first operand, a non-constant offset, and the duration anchor. timing throws with an empty
// message, while fixed_timing returns an empty optional.
TEST_F(TimePointsTest, TimingRejectsEverythingElse) {
  auto d = ef.make_fluent_reference(mf.make_fluent("d", mf.make_integer_type(), {}, {}), {});
  for (Node* e : {ef.make_plus(end, number(1)), ef.make_minus(start, number(1)),
                  ef.make_plus(number(2), start), ef.make_plus(start, d), duration}) {
    EXPECT_EQ(error_text([&] { timing(ef, e); }), "InternalError: ") << printed(e);
    EXPECT_FALSE(fixed_timing(ef, e).has_value()) << printed(e);
  }
  // On an accepted form, fixed_timing gives the same pair that timing does.
  auto before_end = fixed_timing(ef, ef.make_minus(end, half));
  ASSERT_TRUE(before_end.has_value());
  EXPECT_EQ(*before_end, std::pair(false, rational(1, 2)));
}

// Each member of a conjunction tightens the bounds in turn. A strict bound at the same value
// replaces a non-strict one, and a non-strict bound at that value does not loosen it. A smaller
// upper value replaces the bound and clears strictness. A lower value below the current lower
// bound is ignored.
TEST_F(TimePointsTest, DurationBoundsTighten) {
  Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
  update_duration_bound(
      ef, ef.make_and({ef.make_ge(duration, number(2)), ef.make_le(duration, number(5))}), lower,
      upper);
  EXPECT_EQ(lower.value, rational(2));
  EXPECT_FALSE(lower.strict);
  EXPECT_EQ(upper.value, rational(5));
  EXPECT_FALSE(upper.strict);

  update_duration_bound(ef, ef.make_lt(duration, number(5)), lower, upper);
  EXPECT_TRUE(upper.strict);
  update_duration_bound(ef, ef.make_le(duration, number(5)), lower, upper);
  EXPECT_TRUE(upper.strict);
  update_duration_bound(ef, ef.make_le(duration, half), lower, upper);
  EXPECT_EQ(upper.value, rational(1, 2));
  EXPECT_FALSE(upper.strict);
  update_duration_bound(ef, ef.make_ge(duration, number(1)), lower, upper);
  EXPECT_EQ(lower.value, rational(2));
}

TEST_F(TimePointsTest, EqualitiesAndStrictLowerBounds) {
  Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
  // An equality sets both bounds to the same non-strict value.
  update_duration_bound(ef, ef.make_equals(duration, number(3)), lower, upper);
  EXPECT_EQ(lower.value, rational(3));
  EXPECT_EQ(upper.value, rational(3));
  EXPECT_FALSE(lower.strict || upper.strict);

  Bound<rational> zero{rational(0), false}, none{rational(-1), false};
  // A strict bound at the current lower value 0 keeps the value and makes the bound strict.
  update_duration_bound(ef, ef.make_gt(duration, number(0)), zero, none);
  EXPECT_EQ(zero.value, rational(0));
  EXPECT_TRUE(zero.strict);
  // An assignment to duration acts like an equality and moves both bounds, including the upper
  // bound that started at −1.
  update_duration_bound(ef, ef.make_assign(duration, number(4)), zero, none);
  EXPECT_EQ(zero.value, rational(4));
  EXPECT_EQ(none.value, rational(4));
  // An empty conjunction leaves the bounds as they were.
  update_duration_bound(ef, ef.make_and(std::vector<Node*>{}), zero, none);
  EXPECT_EQ(none.value, rational(4));
}

TEST_F(TimePointsTest, UnacceptedConstraintsQuoteTheOffendingPart) {
  Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
  // The comparison is reversed, with the number first, so it is not accepted. The error quotes
  // only this conjunct, not the whole conjunction.
  Node* reversed = ef.make_ge(number(5), duration);
  EXPECT_EQ(
      error_text([&] { update_duration_bound(ef, ef.make_boolean_constant(true), lower, upper); }),
      "InternalError: true");
  EXPECT_EQ(error_text([&] {
              update_duration_bound(ef, ef.make_and({ef.make_ge(duration, number(2)), reversed}),
                                    lower, upper);
            }),
            "InternalError: " + printed(reversed));
  // The constraint met before the failure has taken effect.
  EXPECT_EQ(lower.value, rational(2));
}

}  // namespace
}  // namespace dravo::testing
