/*
 * Tests the C interface's queries on model objects: fluent and action parameters, action bodies,
 * equality and hashing, ANML declaration texts, and type lookups after a type is gone. Each test
 * builds its objects from env_ through the CInterfaceTest helpers, which keep handles alive for
 * the test. It then checks the returned values together with the last error message, read through
 * message(). The failure cases pass value-initialized handles; these calls return -1, UINT_MAX or
 * a null pointer and leave the deref message. Iterators are drained until they return a null repr.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"

namespace {

class ModelObjectQueries : public dravo::api::testing::CInterfaceTest {
 protected:
  // Takes a library-allocated C string, copies it and frees it with std::free. A null result
  // becomes "<null>", so a failed call compares as a visible string instead of being handed to the
  // std::string constructor.
  std::string owned(char* text) {
    std::string result = text != nullptr ? text : "<null>";
    std::free(text);
    return result;
  }
  // The last message left by a call that was given a value-initialized (error) handle.
  const std::string deref = "InternalError: Error-object passed to deref function";
};

TEST_F(ModelObjectQueries, ParametersInDeclarationOrder) {
  dravo_type robot = user_type("Robot");
  // The names c, a, b differ from alphabetical order, so the loop below shows that the parameters
  // come back in declaration order, not sorted by name.
  dravo_param params[] = {param("c", robot), param("a", robot), param("b", robot)};
  dravo_fluent f = fluent("f", boolean(), {params[0], params[1], params[2]});
  EXPECT_EQ(dravo_fluent_get_arity(f), 3);
  dravo_param_iter iter = keep(dravo_fluent_get_parameters(f));
  for (dravo_param expected : params) {
    dravo_param p = dravo_param_iter_next(iter);
    EXPECT_EQ(dravo_param_equality(p, expected), 1);
    // Each handle returned by dravo_param_iter_next is separate from the iterator and is destroyed
    // here, while keep owns the iterator itself.
    dravo_parameter_destroy(p);
  }
  dravo_reset_error_message();
  EXPECT_EQ(dravo_param_iter_next(iter).repr, nullptr);
  // A drained iterator keeps returning a null repr when it is called again.
  EXPECT_EQ(dravo_param_iter_next(iter).repr, nullptr);
  EXPECT_EQ(message(), "<none>");

  dravo_fluent bare = fluent("g", boolean());
  EXPECT_EQ(dravo_fluent_get_arity(bare), 0);
  // A fluent declared without parameters has arity 0, and its parameter iterator is empty from the
  // first call.
  EXPECT_EQ(dravo_param_iter_next(keep(dravo_fluent_get_parameters(bare))).repr, nullptr);
}

TEST_F(ModelObjectQueries, ParameterCursorKeepsItsOwnerAlive) {
  dravo_param p = param("x", user_type("Robot"));
  // The action has one parameter and nothing else; every other array is null with a count of 0.
  dravo_action a = dravo_action_new(env_, "go", nullptr, 0, &p, 1, nullptr, 0, nullptr, 0);
  dravo_param_iter iter = keep(dravo_action_get_parameters(a));
  dravo_expr_iter body = keep(dravo_action_get_expressions(a));
  // Both iterators hold the action, so destroying this handle leaves them usable: the parameter x
  // is still read, and the empty body still ends cleanly.
  dravo_action_destroy(a);
  dravo_param first = keep(dravo_param_iter_next(iter));
  EXPECT_STREQ(dravo_param_get_name(first), "x");
  EXPECT_EQ(dravo_expr_iter_next(body).repr, nullptr);
}

TEST_F(ModelObjectQueries, ActionStatementsInCreationOrder) {
  dravo_fluent on = fluent("on", boolean());
  dravo_expr second = dravo_expr_make_not(env_, reference(on));
  dravo_expr first = reference(on);
  // The list passes second before first, yet the iterator yields first and then second, so
  // iteration does not follow the argument order.
  dravo_action a = action("a", {second, first});
  dravo_expr_iter iter = keep(dravo_action_get_expressions(a));
  EXPECT_EQ(dravo_expr_iter_next(iter).repr, first.repr);
  EXPECT_EQ(dravo_expr_iter_next(iter).repr, second.repr);
  EXPECT_EQ(dravo_expr_iter_next(iter).repr, nullptr);
  EXPECT_EQ(dravo_action_is_temporally_uncertain(a), 0);
  EXPECT_STREQ(dravo_action_get_name(a), "a");
}

TEST_F(ModelObjectQueries, IdentityOfActions) {
  dravo_fluent on = fluent("on", boolean());
  // Actions compare by content: same name and same body give equal actions with equal hashes,
  // while a different body gives inequality (0).
  dravo_action a = action("a", {reference(on)});
  dravo_action same = action("a", {reference(on)});
  dravo_action other = action("a", {dravo_expr_make_not(env_, reference(on))});
  EXPECT_EQ(dravo_action_equality(a, same), 1);
  EXPECT_EQ(dravo_action_get_hash(a), dravo_action_get_hash(same));
  EXPECT_EQ(dravo_action_equality(a, other), 0);
  // With an error handle, equality returns -1 rather than 0 and leaves the deref message.
  EXPECT_EQ(dravo_action_equality(a, dravo_action{}), -1);
  EXPECT_EQ(message(), deref);
  // The hash of an error handle is UINT_MAX, for actions and fluents alike.
  EXPECT_EQ(dravo_action_get_hash(dravo_action{}), UINT_MAX);
  EXPECT_EQ(dravo_fluent_get_hash(dravo_fluent{}), UINT_MAX);
  EXPECT_EQ(dravo_fluent_equality(dravo_fluent{}, on), -1);
  EXPECT_EQ(dravo_constant_equality(dravo_constant{}, dravo_constant{}), -1);
  EXPECT_EQ(dravo_instance_get_name(dravo_instance{}), nullptr);
}

TEST_F(ModelObjectQueries, DeclarationTexts) {
  dravo_type robot = user_type("Robot");
  dravo_type place = user_type("Place");
  dravo_fluent at = fluent("at", boolean(), {param("r", robot), param("p", place)});
  // A fluent prints as its name followed by its typed parameters in declaration order. A fluent
  // without parameters prints as the bare name, with no parentheses.
  EXPECT_EQ(owned(dravo_fluent_get_anml(at)), "at(Robot r, Place p)");
  EXPECT_EQ(owned(dravo_fluent_get_anml(fluent("on", boolean()))), "on");
  // An integer-typed constant with no parameters and an empty function value.
  dravo_constant size = keep(dravo_constant_new(env_, "size", integer_type(), nullptr, 0, nullptr,
                                                0, keep(dravo_function_value_new())));
  EXPECT_EQ(owned(dravo_constant_get_anml(size)), "size");
  EXPECT_STREQ(dravo_constant_get_name(size), "size");
  EXPECT_EQ(dravo_type_equality(keep(dravo_constant_get_type(size)), integer_type()), 1);
  // dravo_fluent_get_anml returns null for an error handle, which owned turns into "<null>".
  EXPECT_EQ(owned(dravo_fluent_get_anml(dravo_fluent{})), "<null>");
  EXPECT_EQ(message(), deref);
}

TEST_F(ModelObjectQueries, TypesThatNoLongerLive) {
  // Created directly instead of through a helper, so its last handle is destroyed under the test's
  // control below.
  dravo_type robot = dravo_user_type_new(env_, "Robot");
  dravo_fluent at = fluent("at", robot);
  dravo_param p = param("p", robot);
  dravo_instance r1 = instance("r1", robot);
  dravo_type seen = dravo_fluent_get_type(at);
  EXPECT_EQ(dravo_type_equality(seen, robot), 1);
  // Destroying the handle returned by dravo_fluent_get_type does not end the type while robot is
  // still held.
  dravo_type_destroy(seen);
  dravo_type_destroy(robot);  // fluents, parameters and objects do not own their types
  const std::string expired = "InternalError: Trying to lock an expired weak_ptr!";
  // Once robot's handle is gone, each lookup returns a null repr with the expired weak_ptr
  // message. The resets in between ensure each message comes from the call just before it.
  EXPECT_EQ(dravo_fluent_get_type(at).repr, nullptr);
  EXPECT_EQ(message(), expired);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_param_get_type(p).repr, nullptr);
  EXPECT_EQ(message(), expired);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_instance_get_type(r1).repr, nullptr);
  EXPECT_EQ(message(), expired);
}

}  // namespace
