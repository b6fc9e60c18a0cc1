#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"

namespace {

using TypeFunctions = dravo::api::testing::CInterfaceTest;

TEST_F(TypeFunctions, TypesAreCanonicalPerEnvironment) {
  dravo_type first = keep(dravo_integer_type_lub(env_, 0, 10));
  dravo_type second = keep(dravo_integer_type_lub(env_, 0, 10));
  EXPECT_NE(first.repr, second.repr);  // two holders
  EXPECT_EQ(dravo_type_equality(first, second), 1);
  EXPECT_EQ(dravo_type_get_hash(first), dravo_type_get_hash(second));
  EXPECT_STREQ(dravo_type_get_name(first), "integer [0, 10]");

  dravo_type lower_only = keep(dravo_integer_type_lb(env_, 0));
  dravo_type zero_one = keep(dravo_integer_type_lub(env_, 0, 1));
  EXPECT_EQ(dravo_type_equality(lower_only, zero_one), 0);
  EXPECT_EQ(dravo_type_equality(boolean(), boolean()), 1);
  EXPECT_EQ(message(), "<none>");
}

TEST_F(TypeFunctions, NamesShowTheBounds) {
  const std::pair<dravo_type, const char*> cases[] = {
      {dravo_boolean_type(env_), "boolean"},
      {dravo_integer_type(env_), "integer"},
      {dravo_integer_type_lb(env_, 3), "integer [3, infinity]"},
      {dravo_integer_type_ub(env_, 7), "integer [-infinity, 7]"},
      {dravo_rational_type(env_), "float"},
      {dravo_rational_type_lub(env_, 0.5f, 2.0f), "float [1/2, 2]"},
      {dravo_user_type_new(env_, "Robot"), "Robot"},
  };
  for (const auto& [type, name] : cases) {
    EXPECT_STREQ(dravo_type_get_name(keep(type)), name);
  }
}

TEST_F(TypeFunctions, KindsAndFiniteness) {
  dravo_type user = user_type("Robot");
  dravo_type real = keep(dravo_rational_type(env_));
  EXPECT_EQ(dravo_type_is_boolean(boolean()), 1);
  EXPECT_EQ(dravo_type_is_integer(integer_type()), 1);
  EXPECT_EQ(dravo_type_is_rational(real), 1);
  EXPECT_EQ(dravo_type_is_user(user), 1);
  EXPECT_EQ(dravo_type_is_user(real), 0);

  EXPECT_EQ(dravo_type_is_finite_domain(boolean()), 1);
  EXPECT_EQ(dravo_type_is_finite_domain(user), 1);
  EXPECT_EQ(dravo_type_is_finite_domain(keep(dravo_integer_type_lub(env_, 0, 3))), 1);
  EXPECT_EQ(dravo_type_is_finite_domain(keep(dravo_integer_type_lb(env_, 0))), 0);
  EXPECT_EQ(dravo_type_is_finite_domain(keep(dravo_rational_type_lub(env_, 1.0f, 1.0f))), 1);
  EXPECT_EQ(dravo_type_is_finite_domain(keep(dravo_rational_type_lub(env_, 1.0f, 2.0f))), 0);
}

TEST_F(TypeFunctions, BoundsAreReadExactly) {
  dravo_type tenth = keep(dravo_rational_type_lb(env_, 0.1f));
  long numerator = 0, denominator = 0;
  ASSERT_EQ(dravo_type_get_rational_lower_bound(tenth, &numerator, &denominator), 0);
  EXPECT_EQ(denominator, 1L << 27);  // the float nearest to 0.1, not 1/10
  EXPECT_EQ(numerator, 13421773L);
  EXPECT_EQ(dravo_type_has_lower_bound(tenth), 1);
  EXPECT_EQ(dravo_type_has_upper_bound(tenth), 0);

  long bound = 0;
  dravo_type from_minus_three = keep(dravo_integer_type_lb(env_, -3));
  ASSERT_EQ(dravo_type_get_integer_lower_bound(from_minus_three, &bound), 0);
  EXPECT_EQ(bound, -3);
  EXPECT_EQ(message(), "<none>");
}

TEST_F(TypeFunctions, BoundErrorsWriteNothing) {
  long bound = 42, numerator = 42, denominator = 42;
  EXPECT_EQ(dravo_type_get_integer_lower_bound(keep(dravo_rational_type(env_)), &bound), -1);
  EXPECT_EQ(message(), "The given type is not an integer!");
  EXPECT_EQ(dravo_type_get_rational_upper_bound(integer_type(), &numerator, &denominator), -1);
  EXPECT_EQ(message(), "The given type is not an rational!");
  EXPECT_EQ(dravo_type_get_integer_upper_bound(keep(dravo_integer_type_lb(env_, 0)), &bound), -1);
  EXPECT_EQ(message(), "InvalidParameterError: No upper bound exists.");
  EXPECT_EQ(dravo_type_get_integer_lower_bound(keep(dravo_integer_type_ub(env_, 0)), &bound), -1);
  EXPECT_EQ(message(), "InvalidParameterError: No lower bound exists.");
  EXPECT_EQ(bound, 42);
  EXPECT_EQ(numerator, 42);
  EXPECT_EQ(denominator, 42);

  dravo_reset_error_message();
  EXPECT_EQ(dravo_type_has_lower_bound(boolean()), 0);
  EXPECT_EQ(dravo_type_has_upper_bound(user_type("Robot")), 0);
  EXPECT_EQ(message(), "<none>");
}

TEST_F(TypeFunctions, ErrorObjects) {
  const dravo_type none{};
  const std::string deref = "InternalError: Error-object passed to deref function";
  EXPECT_EQ(dravo_boolean_type(dravo_env{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_type_get_name(none), nullptr);
  EXPECT_EQ(message(), deref);
  EXPECT_EQ(dravo_type_equality(none, boolean()), -1);
  EXPECT_EQ(dravo_type_equality(boolean(), none), -1);
  EXPECT_EQ(dravo_type_get_hash(none), UINT_MAX);
  EXPECT_EQ(dravo_type_is_integer(none), -1);
}

TEST_F(TypeFunctions, NonFiniteBoundsFail) {
  EXPECT_EQ(dravo_rational_type_lb(env_, 1.0f / 0.0f).repr, nullptr);
  EXPECT_EQ(message(), "Cannot convert a non-finite number to an integer.");
}

}  // namespace
