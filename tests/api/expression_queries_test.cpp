/*
 * Tests the C queries that read expression nodes: kind predicates, constant getters, referenced
 * model objects, children, arity and identity. Predicates and getters answer 1, 0 or -1, or a null
 * handle, and leave a last error message on failure. In the cases shown, output parameters are
 * written only on success. One test builds nodes through the environment's expression factory to
 * reach integers larger than the C builder accepts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "api/handles.hpp"
#include "api_test_support.hpp"
#include "core/environment.hpp"
#include "core/numbers.hpp"
#include "dravo/api/dravo.h"
#include "expressions/expression_factory.hpp"

namespace {

class ExpressionQueries : public dravo::api::testing::CInterfaceTest {
 protected:
  const std::string deref = "InternalError: Error-object passed to deref function";
};

TEST_F(ExpressionQueries, IntervalKinds) {
  dravo_expr point = dravo_expr_make_point_interval(env_, integer(1));
  dravo_expr closed = dravo_expr_make_closed_interval(env_, integer(1), integer(2));
  dravo_expr left_open = dravo_expr_make_left_open_interval(env_, integer(1), integer(2));
  dravo_expr right_open = dravo_expr_make_right_open_interval(env_, integer(1), integer(2));
  dravo_expr open = dravo_expr_make_open_interval(env_, integer(1), integer(2));
  // A point interval also counts as closed, so both predicates answer 1.
  EXPECT_EQ(dravo_expr_is_closed_interval(env_, point), 1);
  EXPECT_EQ(dravo_expr_is_point_interval(env_, point), 1);
  EXPECT_EQ(dravo_expr_is_point_interval(env_, closed), 0);
  EXPECT_EQ(dravo_expr_is_left_open_interval(env_, left_open), 1);
  EXPECT_EQ(dravo_expr_is_right_open_interval(env_, left_open), 0);
  EXPECT_EQ(dravo_expr_is_right_open_interval(env_, right_open), 1);
  EXPECT_EQ(dravo_expr_is_open_interval(env_, open), 1);
  EXPECT_EQ(dravo_expr_is_closed_interval(env_, open), 0);
  // Arity counts the bounds: one for a point, two for the other kinds.
  EXPECT_EQ(dravo_expr_get_arity(point), 1);
  EXPECT_EQ(dravo_expr_get_arity(closed), 2);
}

TEST_F(ExpressionQueries, OtherKinds) {
  dravo_expr t = dravo_expr_make_true(env_);
  dravo_expr one = integer(1);
  // Pairs each node with the predicate that should accept it.
  const struct {
    dravo_expr e;
    int (*test)(dravo_env, dravo_expr);
  } cases[] = {
      {dravo_expr_make_or(env_, t, t), dravo_expr_is_or},
      {dravo_expr_make_and(env_, t, t), dravo_expr_is_and},
      {dravo_expr_make_not(env_, t), dravo_expr_is_not},
      {dravo_expr_make_imply(env_, t, t), dravo_expr_is_imply},
      {dravo_expr_make_iff(env_, t, t), dravo_expr_is_iff},
      {dravo_expr_make_equals(env_, one, one), dravo_expr_is_equals},
      {dravo_expr_make_lt(env_, one, one), dravo_expr_is_lt},
      {dravo_expr_make_le(env_, one, one), dravo_expr_is_le},
      {dravo_expr_make_gt(env_, one, one), dravo_expr_is_gt},
      {dravo_expr_make_ge(env_, one, one), dravo_expr_is_ge},
      {dravo_expr_make_times(env_, one, one), dravo_expr_is_times},
      {dravo_expr_make_plus(env_, one, one), dravo_expr_is_plus},
      {dravo_expr_make_div(env_, one, one), dravo_expr_is_div},
      {dravo_expr_make_minus(env_, one, one), dravo_expr_is_minus},
      {dravo_expr_make_start_anchor(env_), dravo_expr_is_start_anchor},
      {dravo_expr_make_end_anchor(env_), dravo_expr_is_end_anchor},
      {dravo_expr_make_duration_anchor(env_), dravo_expr_is_duration_anchor},
      {dravo_expr_make_false(env_), dravo_expr_is_boolean_constant},
      {one, dravo_expr_is_integer_constant},
  };
  for (const auto& [e, test] : cases) {
    ASSERT_NE(e.repr, nullptr) << message();
    EXPECT_EQ(test(env_, e), 1);
    // Each predicate is also asked about true, which only the boolean-constant predicate accepts.
    // For every other predicate the answer must not be 1.
    EXPECT_EQ(test(env_, dravo_expr_make_true(env_)) == 1, test == dravo_expr_is_boolean_constant);
  }
  // An error expression gives -1 with the deref message. An error environment also gives -1, but
  // its message is not checked.
  EXPECT_EQ(dravo_expr_is_and(env_, dravo_expr{}), -1);
  EXPECT_EQ(message(), deref);
  EXPECT_EQ(dravo_expr_is_and(dravo_env{}, t), -1);
}

TEST_F(ExpressionQueries, ConstantValues) {
  EXPECT_EQ(dravo_expr_get_boolean_constant(env_, dravo_expr_make_true(env_)), 1);
  EXPECT_EQ(dravo_expr_get_boolean_constant(env_, dravo_expr_make_false(env_)), 0);
  // A non-boolean gives -1, which is distinct from the 0 returned for false.
  EXPECT_EQ(dravo_expr_get_boolean_constant(env_, integer(1)), -1);
  EXPECT_EQ(message(), "InvalidParameterError: A boolean constant was expected");

  long numerator = 0, denominator = 0;
  // 2/-4 is reduced and its sign moved up, giving -1 over 2.
  ASSERT_EQ(dravo_expr_get_rational_constant(env_, dravo_expr_make_rational_constant(env_, 2, -4),
                                             &numerator, &denominator),
            0);
  EXPECT_EQ(numerator, -1);
  EXPECT_EQ(denominator, 2);

  // 42 marks the output, so the test can see that the failing call leaves it unwritten.
  long value = 42;
  EXPECT_EQ(
      dravo_expr_get_integer_constant(env_, dravo_expr_make_rational_constant(env_, 3, 1), &value),
      -1);
  EXPECT_EQ(message(), "InvalidParameterError: An integer constant was expected");
  EXPECT_EQ(value, 42);
  EXPECT_EQ(dravo_expr_get_rational_constant(env_, integer(3), &numerator, &denominator), -1);
  EXPECT_EQ(message(), "InvalidParameterError: A rational constant was expected, got 3");
  // numerator still holds -1 from the earlier successful call.
  EXPECT_EQ(numerator, -1);
}

TEST_F(ExpressionQueries, ValuesBeyond64BitsSaturate) {
  // Built through the factory: the C builder takes only 64-bit values.
  dravo::Environment& environment = dravo::api::to_env(env_);
  // LONG_MAX * 4 needs more than 64 bits. The getter saturates it to LONG_MAX, and its negation to
  // LONG_MIN, instead of wrapping.
  const dravo::integer huge = dravo::integer(LONG_MAX) * dravo::integer(4);
  // The factory's node pointer becomes the handle's repr directly.
  dravo_expr above = {environment.expression_factory.make_integer_constant(huge)};
  dravo_expr below = {environment.expression_factory.make_integer_constant(-huge)};
  long value = 0;
  ASSERT_EQ(dravo_expr_get_integer_constant(env_, above, &value), 0);
  EXPECT_EQ(value, LONG_MAX);
  ASSERT_EQ(dravo_expr_get_integer_constant(env_, below, &value), 0);
  EXPECT_EQ(value, LONG_MIN);
}

TEST_F(ExpressionQueries, ReferencedObjects) {
  dravo_type robot = user_type("Robot");
  dravo_param r = param("r", robot);
  dravo_fluent at = fluent("at", boolean(), {r});
  dravo_instance r1 = instance("r1", robot);
  dravo_expr applied = reference(at, {object(r1)});
  ASSERT_NE(applied.repr, nullptr) << message();
  EXPECT_EQ(dravo_expr_is_fluent_reference(env_, applied), 1);
  EXPECT_EQ(dravo_expr_get_arity(applied), 1);

  // Getters return new handles, so they are kept for destruction and compared by equality, not by
  // repr.
  dravo_fluent found = keep(dravo_expr_get_fluent(env_, applied));
  EXPECT_EQ(dravo_fluent_equality(found, at), 1);
  // Child 0 of an applied fluent is its first argument, here the reference to r1.
  dravo_expr argument = dravo_expr_get_child(applied, 0);
  EXPECT_EQ(dravo_expr_is_instance_reference(env_, argument), 1);
  EXPECT_EQ(dravo_instance_equality(keep(dravo_expr_get_instance(env_, argument)), r1), 1);
  // Referencing a parameter and reading it back gives a handle equal to r.
  dravo_expr by_parameter = dravo_expr_make_parameter_reference(env_, r);
  EXPECT_EQ(dravo_param_equality(keep(dravo_expr_get_parameter(env_, by_parameter)), r), 1);

  // Asking for the wrong kind of object fails with a message naming the kind that was expected.
  EXPECT_EQ(dravo_expr_get_constant(env_, applied).repr, nullptr);
  EXPECT_EQ(message(), "InvalidParameterError: A constant reference was expected");
  EXPECT_EQ(dravo_expr_get_fluent(env_, argument).repr, nullptr);
  EXPECT_EQ(message(), "InvalidParameterError: A fluent reference was expected");
}

TEST_F(ExpressionQueries, ReferenceToAnObjectThatDied) {
  // Made without keep so that it can be destroyed partway through the test.
  dravo_fluent on = dravo_fluent_new(env_, "on", boolean(), nullptr, 0, nullptr, 0);
  dravo_expr e = reference(on);
  // Once the only handle is destroyed, the reference no longer reaches the fluent, and reading it
  // back fails with the expired weak_ptr message.
  dravo_fluent_destroy(on);
  EXPECT_EQ(dravo_expr_get_fluent(env_, e).repr, nullptr);
  EXPECT_EQ(message(), "InternalError: Trying to lock an expired weak_ptr!");
}

TEST_F(ExpressionQueries, ChildrenAreChecked) {
  dravo_expr sum = dravo_expr_make_plus(env_, integer(1), integer(2));
  // Nodes are shared, so the child has the same repr as a freshly built integer(2).
  EXPECT_EQ(dravo_expr_get_child(sum, 1).repr, integer(2).repr);
  // Index 2 of a two-child node is out of range, and the message is the standard library's range
  // check.
  EXPECT_EQ(dravo_expr_get_child(sum, 2).repr, nullptr);
  EXPECT_EQ(message(), "vector::_M_range_check: __n (which is 2) >= this->size() (which is 2)");
  // A constant has no children, so even index 0 fails.
  EXPECT_EQ(dravo_expr_get_child(integer(1), 0).repr, nullptr);
  EXPECT_EQ(message(), "vector::_M_range_check: __n (which is 0) >= this->size() (which is 0)");
  EXPECT_EQ(dravo_expr_get_child(dravo_expr{}, 0).repr, nullptr);
  EXPECT_EQ(message(), deref);
  // Error handles give an arity of -1 and null text.
  EXPECT_EQ(dravo_expr_get_arity(dravo_expr{}), -1);
  EXPECT_EQ(dravo_expr_get_anml(dravo_expr{}), nullptr);
}

TEST_F(ExpressionQueries, IdentityNeverFails) {
  dravo_expr a = dravo_expr_make_plus(env_, integer(1), integer(2));
  dravo_expr b = dravo_expr_make_plus(env_, integer(1), integer(2));
  EXPECT_EQ(dravo_expr_equality(a, b), 1);
  EXPECT_EQ(dravo_expr_get_hash(a), dravo_expr_get_hash(b));
  // Equality and hash also accept error handles. Two error handles are equal, an error handle's
  // hash is 0, and no message is set.
  EXPECT_EQ(dravo_expr_equality(dravo_expr{}, dravo_expr{}), 1);
  EXPECT_EQ(dravo_expr_equality(a, dravo_expr{}), 0);
  EXPECT_EQ(dravo_expr_get_hash(dravo_expr{}), 0u);
  EXPECT_EQ(message(), "<none>");
}

}  // namespace
