/*
 * Tests the C functions that build expression nodes. A builder returns a handle whose repr is null
 * on failure and leaves a last error message. Equal arguments give the same node, so the tests
 * compare reprs to check identity. Each node is type-checked as it is built. The tests show both
 * refusals and one case that is accepted with a warning stored on the environment. text renders a
 * node through dravo_expr_get_anml for readable comparisons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"

namespace {

class ExpressionBuilders : public dravo::api::testing::CInterfaceTest {
 protected:
  std::string text(dravo_expr e) {
    // The printed text is heap memory that the caller frees with free. A null result is shown as
    // "<null>" so a failure still compares.
    char* printed = dravo_expr_get_anml(e);
    std::string result = printed != nullptr ? printed : "<null>";
    std::free(printed);
    return result;
  }
  bool starts_with(const std::string& text, const std::string& prefix) {
    // compare over prefix.size() characters checks only the start of the text, and a shorter text
    // simply does not match.
    return text.compare(0, prefix.size(), prefix) == 0;
  }
  const std::string deref = "InternalError: Error-object passed to deref function";
};

TEST_F(ExpressionBuilders, RationalConstants) {
  dravo_expr half = dravo_expr_make_rational_constant(env_, 1, 2);
  // Rationals are reduced, so 2/4 and 0.5 both give the node of 1/2.
  EXPECT_EQ(dravo_expr_make_rational_constant(env_, 2, 4).repr, half.repr);
  EXPECT_EQ(dravo_expr_make_rational_constant_from_float(env_, 0.5).repr, half.repr);
  // The sign moves to the numerator, so 1/-2 prints as -1/2.
  EXPECT_EQ(text(dravo_expr_make_rational_constant(env_, 1, -2)), "-1/2");
  // The double nearest 0.1 is exactly this fraction, whose denominator is 2^55. The conversion
  // keeps that binary value rather than giving 1/10.
  EXPECT_EQ(text(dravo_expr_make_rational_constant_from_float(env_, 0.1)),
            "3602879701896397/36028797018963968");

  dravo_expr three = dravo_expr_make_rational_constant(env_, 3, 1);
  EXPECT_EQ(dravo_expr_is_rational_constant(env_, three), 1);
  EXPECT_EQ(dravo_expr_is_integer_constant(env_, three), 0);
  // The rational 3/1 is a different node from the integer 3, and the kind queries tell them apart.
  EXPECT_NE(three.repr, integer(3).repr);
  EXPECT_EQ(message(), "<none>");
}

TEST_F(ExpressionBuilders, BadNumbers) {
  EXPECT_EQ(dravo_expr_make_rational_constant(env_, 1, 0).repr, nullptr);
  EXPECT_EQ(message(), "Divide by zero.");
  // The value is made before the environment is looked at.
  EXPECT_EQ(dravo_expr_make_rational_constant(dravo_env{}, 1, 0).repr, nullptr);
  EXPECT_EQ(message(), "Divide by zero.");
  // Infinity and NaN have no finite fraction, and each is refused with the same message.
  const double not_finite[] = {std::numeric_limits<double>::infinity(), std::nan("")};
  for (double x : not_finite) {
    dravo_reset_error_message();
    EXPECT_EQ(dravo_expr_make_rational_constant_from_float(env_, x).repr, nullptr);
    EXPECT_EQ(message(), "Cannot convert a non-finite number to an integer.");
  }
}

TEST_F(ExpressionBuilders, SameArgumentsGiveTheSameNode) {
  EXPECT_EQ(dravo_expr_make_true(env_).repr, dravo_expr_make_true(env_).repr);
  dravo_expr t = dravo_expr_make_true(env_);
  dravo_expr f = dravo_expr_make_false(env_);
  EXPECT_EQ(dravo_expr_make_and(env_, t, f).repr, dravo_expr_make_and(env_, t, f).repr);
  // Operand order matters: and(t, f) and and(f, t) are distinct nodes.
  EXPECT_NE(dravo_expr_make_and(env_, t, f).repr, dravo_expr_make_and(env_, f, t).repr);
}

TEST_F(ExpressionBuilders, EveryNodeIsTypeCheckedAtOnce) {
  dravo_expr t = dravo_expr_make_true(env_);
  dravo_expr three = integer(3);
  EXPECT_EQ(dravo_expr_make_and(env_, t, three).repr, nullptr);
  EXPECT_TRUE(
      starts_with(message(), "TypeCheckingError: Found an and having a non-boolean operand: "))
      << message();
  EXPECT_NE(message().find("3"), std::string::npos);  // the whole expression is quoted

  // Each builder is given operands of a kind it refuses, and each must fail with a
  // TypeCheckingError.
  const std::function<dravo_expr()> refused[] = {
      [&] { return dravo_expr_make_or(env_, t, three); },
      [&] { return dravo_expr_make_not(env_, three); },
      [&] { return dravo_expr_make_plus(env_, t, three); },
      [&] { return dravo_expr_make_lt(env_, t, three); },
      [&] { return dravo_expr_make_assign(env_, t, three); },
      [&] { return dravo_expr_make_contains_with_duration(env_, three, three); },
  };
  for (const auto& build : refused) {
    dravo_reset_error_message();
    EXPECT_EQ(build().repr, nullptr);
    EXPECT_TRUE(starts_with(message(), "TypeCheckingError: ")) << message();
  }
}

TEST_F(ExpressionBuilders, References) {
  dravo_type robot = user_type("Robot");
  dravo_fluent ready = fluent("ready", boolean());
  dravo_fluent at = fluent("at", boolean(), {param("r", robot)});
  dravo_expr r1 = object(instance("r1", robot));

  // With nullptr and count 0, a zero-arity fluent is referenced without an argument array.
  dravo_expr bare = dravo_expr_make_fluent_reference(env_, ready, nullptr, 0);
  ASSERT_NE(bare.repr, nullptr) << message();
  EXPECT_EQ(dravo_expr_get_arity(bare), 0);
  EXPECT_EQ(text(reference(at, {r1})), "at(r1)");

  EXPECT_EQ(reference(at).repr, nullptr);  // one argument missing
  EXPECT_TRUE(starts_with(message(), "TypeCheckingError: ")) << message();
  dravo_reset_error_message();
  EXPECT_EQ(reference(at, {integer(1)}).repr, nullptr);  // an argument of another type
  EXPECT_TRUE(starts_with(message(), "TypeCheckingError: ")) << message();

  // The empty dravo_expr is an error object. It fails when dereferenced, before any type check, so
  // the message is the deref text.
  dravo_expr with_error[] = {r1, dravo_expr{}};
  EXPECT_EQ(dravo_expr_make_fluent_reference(env_, at, with_error, 2).repr, nullptr);
  EXPECT_EQ(message(), deref);
  // Error handles of fluent, parameter and instance fail the same way. Only the last message is
  // checked, since each call replaces the one before.
  EXPECT_EQ(dravo_expr_make_fluent_reference(env_, dravo_fluent{}, nullptr, 0).repr, nullptr);
  EXPECT_EQ(dravo_expr_make_parameter_reference(env_, dravo_param{}).repr, nullptr);
  EXPECT_EQ(dravo_expr_make_instance_reference(env_, dravo_instance{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
}

TEST_F(ExpressionBuilders, TemporalParts) {
  dravo_expr start = dravo_expr_make_start_anchor(env_);
  dravo_expr end = dravo_expr_make_end_anchor(env_);
  dravo_expr duration = dravo_expr_make_duration_anchor(env_);
  // The interval's bounds are the start and end anchors.
  dravo_expr interval = dravo_expr_make_closed_interval(env_, start, end);
  ASSERT_NE(interval.repr, nullptr) << message();
  dravo_expr on = reference(fluent("on", boolean()));
  dravo_expr held = dravo_expr_make_temporal_expression(env_, interval, on);
  ASSERT_NE(held.repr, nullptr) << message();
  // The label is a C string. A null label fails further down with the string construction message.
  EXPECT_NE(dravo_expr_make_contains_with_label(env_, interval, "l").repr, nullptr) << message();
  EXPECT_NE(dravo_expr_make_contains(env_, interval).repr, nullptr) << message();

  // A duration constraint needs the duration anchor and a closed interval.
  dravo_expr bounds = dravo_expr_make_closed_interval(env_, integer(1), integer(2));
  EXPECT_NE(dravo_expr_make_in_assign(env_, duration, bounds).repr, nullptr) << message();
  dravo_expr open = dravo_expr_make_open_interval(env_, integer(1), integer(2));
  // An open interval is refused with an InternalError, not a TypeCheckingError.
  EXPECT_EQ(dravo_expr_make_in_assign(env_, duration, open).repr, nullptr);
  EXPECT_TRUE(
      starts_with(message(), "InternalError: Found an :in assign having non-compatible operands: "))
      << message();

  dravo_reset_error_message();
  EXPECT_EQ(dravo_expr_make_contains_with_label(env_, interval, nullptr).repr, nullptr);
  EXPECT_EQ(message(), "basic_string::_M_construct null not valid");
}

TEST_F(ExpressionBuilders, BoundWarningsAreLogged) {
  // Assigning a value whose bounds only partly fit the target's is accepted
  // with a warning.
  dravo_fluent level = fluent("level", keep(dravo_integer_type_lub(env_, 0, 10)));
  // level is built with bounds 0 and 10 and big with 5 and 20. The two overlap only on 5..10, so
  // assigning big to level is built but records one warning.
  dravo_fluent big = fluent("big", keep(dravo_integer_type_lub(env_, 5, 20)));
  // Counting before the assign shows that the warning comes from that builder.
  ASSERT_EQ(dravo_env_get_warnings_num(env_), 0);
  dravo_expr assign = dravo_expr_make_assign(env_, reference(level), reference(big));
  ASSERT_NE(assign.repr, nullptr) << message();
  ASSERT_EQ(dravo_env_get_warnings_num(env_), 1);
  EXPECT_TRUE(
      starts_with(dravo_env_get_warning(env_, 0), "Assignment operands bounds not compatible"));
}

}  // namespace
