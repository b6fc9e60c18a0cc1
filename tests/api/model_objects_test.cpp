/*
 * Tests the C functions that create and query model objects: fluents, constants, instances,
 * parameters, actions and function values. Equality shows which objects are shared. Fluents and
 * instances with the same parts compare equal, while each new parameter handle is distinct, so
 * fluents built on different parameter handles differ. Constructors return an error handle with a
 * message on a duplicate parameter name, a null text or an error handle. Function-value mutators
 * return 0 or 1. The function-value tests trace how defaults, exact entries and replaced entries
 * decide what a lookup returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"

namespace {

class ModelObjectFunctions : public dravo::api::testing::CInterfaceTest {
 protected:
  const std::string deref = "InternalError: Error-object passed to deref function";
  const std::string null_text = "basic_string::_M_construct null not valid";
};

TEST_F(ModelObjectFunctions, FluentsAreInternedByTheirParts) {
  dravo_type robot = user_type("Robot");
  dravo_param r = param("r", robot);
  // The same name, type and parameter handle r give one shared fluent.
  dravo_fluent first = fluent("at", boolean(), {r});
  dravo_fluent second = fluent("at", boolean(), {r});
  EXPECT_EQ(dravo_fluent_equality(first, second), 1);
  EXPECT_EQ(dravo_fluent_get_hash(first), dravo_fluent_get_hash(second));
  // New parameter handles of the same names make another fluent.
  dravo_fluent third = fluent("at", boolean(), {param("r", robot)});
  EXPECT_EQ(dravo_fluent_equality(first, third), 0);

  // Giving a path makes a fluent different from the one built without it.
  const char* path[] = {"Robot"};
  dravo_fluent nested = keep(dravo_fluent_new(env_, "at", boolean(), path, 1, &r, 1));
  EXPECT_EQ(dravo_fluent_equality(first, nested), 0);
}

TEST_F(ModelObjectFunctions, ConstructorFailures) {
  dravo_type robot = user_type("Robot");
  // Two distinct parameters with one name. Each constructor below rejects the duplicate with a
  // message naming its own kind.
  dravo_param twice[] = {param("x", robot), param("x", robot)};
  EXPECT_EQ(dravo_fluent_new(env_, "f", boolean(), nullptr, 0, twice, 2).repr, nullptr);
  EXPECT_EQ(message(), "RedefinitionError: Parameter 'x' already defined for this fluent");
  dravo_function_value value = keep(dravo_function_value_new());
  EXPECT_EQ(dravo_constant_new(env_, "c", boolean(), nullptr, 0, twice, 2, value).repr, nullptr);
  EXPECT_EQ(message(), "RedefinitionError: Parameter 'x' already defined for this constant");
  EXPECT_EQ(dravo_action_new(env_, "a", nullptr, 0, twice, 2, nullptr, 0, nullptr, 0).repr,
            nullptr);
  EXPECT_EQ(message(), "RedefinitionError: Parameter 'x' already defined for this action");

  const char* null_path[] = {nullptr};
  // A null entry in the path array fails while it is converted to a string.
  EXPECT_EQ(dravo_fluent_new(env_, "f", boolean(), null_path, 1, nullptr, 0).repr, nullptr);
  EXPECT_EQ(message(), null_text);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_fluent_new(env_, nullptr, boolean(), nullptr, 0, nullptr, 0).repr, nullptr);
  EXPECT_EQ(message(), null_text);
  // A list holding a valid parameter and then an error handle fails when the second is
  // dereferenced.
  dravo_param with_error[] = {param("x", robot), dravo_param{}};
  EXPECT_EQ(dravo_fluent_new(env_, "f", boolean(), nullptr, 0, with_error, 2).repr, nullptr);
  EXPECT_EQ(message(), deref);
  dravo_expr null_statement[] = {dravo_expr{}};
  dravo_reset_error_message();
  EXPECT_EQ(dravo_action_new(env_, "a", nullptr, 0, nullptr, 0, null_statement, 1, nullptr, 0).repr,
            nullptr);
  EXPECT_EQ(message(), deref);
  // A negative count is an empty list, and the array is not read.
  dravo_fluent plain = keep(dravo_fluent_new(env_, "g", boolean(), nullptr, -3, nullptr, -1));
  EXPECT_EQ(dravo_fluent_get_arity(plain), 0);
}

TEST_F(ModelObjectFunctions, InstancesAndParameters) {
  dravo_type robot = user_type("Robot");
  dravo_instance first = instance("r1", robot);
  dravo_instance second = instance("r1", robot);
  EXPECT_EQ(dravo_instance_equality(first, second), 1);
  EXPECT_EQ(dravo_instance_get_hash(first), dravo_instance_get_hash(second));
  // The type getter returns a new handle, so it is compared with robot by equality.
  EXPECT_EQ(dravo_type_equality(keep(dravo_instance_get_type(first)), robot), 1);

  dravo_param a = param("p", robot);
  dravo_param b = param("p", robot);
  // Parameters with the same name and type are still different, and a handle equals only itself.
  EXPECT_EQ(dravo_param_equality(a, b), 0);
  EXPECT_EQ(dravo_param_equality(a, a), 1);
  EXPECT_STREQ(dravo_param_get_name(a), "p");
  // An error type makes the parameter constructor fail with the deref message.
  EXPECT_EQ(dravo_parameter_new("p", dravo_type{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
}

TEST_F(ModelObjectFunctions, ConstantsShareTheirFunctionValue) {
  dravo_type robot = user_type("Robot");
  dravo_instance r1 = instance("r1", robot);
  dravo_param r = param("r", robot);
  dravo_function_value value = keep(dravo_function_value_new());
  dravo_constant weight =
      keep(dravo_constant_new(env_, "weight", integer_type(), nullptr, 0, &r, 1, value));
  dravo_expr arg = object(r1);
  // Adds the entry r1 to 7 through the value handle. Reading the constant's value then finds 7 for
  // r1.
  ASSERT_EQ(dravo_function_value_add_assignment(value, &arg, 1, integer(7)), 0);

  dravo_function_value seen = keep(dravo_constant_get_value(weight));
  // Constants are shared, so integer(7) built again has the same repr as the stored value.
  EXPECT_EQ(dravo_function_value_get_assignment(seen, &arg, 1).repr, integer(7).repr);
  EXPECT_EQ(dravo_constant_get_arity(weight), 1);
}

TEST_F(ModelObjectFunctions, FieldConstantsKeepTheLaterEntryPerObject) {
  dravo_type robot = user_type("Robot");
  dravo_instance r1 = instance("r1", robot);
  // Two function values with defaults 1 and 2, paired by position with r1 twice.
  dravo_function_value one = keep(dravo_function_value_new_default_value(integer(1)));
  dravo_function_value two = keep(dravo_function_value_new_default_value(integer(2)));
  dravo_instance objects[] = {r1, r1};
  dravo_function_value values[] = {one, two};
  // objects and values are parallel arrays of length 2, so entry i gives objects[i] the value
  // values[i]. Since r1 appears twice, the later pair, with default 2, is the one kept.
  dravo_constant field = keep(dravo_constant_field_new(env_, "speed", integer_type(), nullptr, 0,
                                                       nullptr, 0, objects, values, 2));
  ASSERT_EQ(dravo_constant_is_error(field), 0);
  char* text = dravo_problem_get_anml(keep(
      dravo_problem_new(env_, nullptr, 0, nullptr, 0, &field, 1, &r1, 1, &robot, 1, nullptr, 0)));
  ASSERT_NE(text, nullptr);
  // Only the second value, 2, appears for r1.
  EXPECT_NE(std::string(text).find("r1.speed := 2;"), std::string::npos) << text;
  free(text);

  // A field constant has no plain value: a handle that fails every use.
  dravo_function_value none = keep(dravo_constant_get_value(field));
  // The error check answers 0, as for a holder made around nullptr: only dereferencing shows there
  // is no value.
  EXPECT_EQ(dravo_function_value_is_error(none), 0);
  EXPECT_EQ(dravo_function_value_get_default_value(none).repr, nullptr);
  EXPECT_EQ(message(), deref);
}

TEST_F(ModelObjectFunctions, FunctionValueLookups) {
  dravo_type robot = user_type("Robot");
  dravo_expr a = object(instance("a", robot));
  dravo_expr b = object(instance("b", robot));
  dravo_expr c = object(instance("c", robot));
  dravo_function_value value = keep(dravo_function_value_new());

  // A fresh function value has neither a default nor entries. Both lookups return null without
  // setting a message.
  EXPECT_EQ(dravo_function_value_get_default_value(value).repr, nullptr);
  EXPECT_EQ(dravo_function_value_get_assignment(value, nullptr, 0).repr, nullptr);
  EXPECT_EQ(message(), "<none>");

  dravo_expr d = integer(0);
  // An entry with no arguments sets the default value.
  ASSERT_EQ(dravo_function_value_add_assignment(value, nullptr, 0, d), 0);
  EXPECT_EQ(dravo_function_value_get_default_value(value).repr, d.repr);
  ASSERT_EQ(dravo_function_value_add_assignment(value, &a, 1, integer(1)), 0);
  ASSERT_EQ(dravo_function_value_add_assignment(value, &a, 1, integer(5)), 0);  // replaces

  dravo_expr ab[] = {a, b};
  dravo_expr cb[] = {c, b};
  // Looking up (a) finds 5, the later of the two entries for a.
  EXPECT_EQ(dravo_function_value_get_assignment(value, &a, 1).repr, integer(5).repr);
  // (a, b) has no entry of its own, but the one-argument entry for a still applies, giving 5. (c,
  // b) matches nothing and gets the default 0.
  EXPECT_EQ(dravo_function_value_get_assignment(value, ab, 2).repr, integer(5).repr);
  EXPECT_EQ(dravo_function_value_get_assignment(value, cb, 2).repr, d.repr);

  // A tuple that is not ground has only exact entries.
  dravo_expr f = reference(fluent("f", robot));
  dravo_expr with_fluent[] = {a, f};
  // With the fluent reference f in the tuple, nothing matches exactly and no fallback is used, so
  // the result is null with no message.
  EXPECT_EQ(dravo_function_value_get_assignment(value, with_fluent, 2).repr, nullptr);
  EXPECT_EQ(message(), "<none>");
}

TEST_F(ModelObjectFunctions, EntriesByPosition) {
  dravo_type robot = user_type("Robot");
  dravo_expr a = object(instance("a", robot));
  dravo_expr b = object(instance("b", robot));
  // The default 0 plus two entries gives a table of three.
  dravo_function_value value = keep(dravo_function_value_new_default_value(integer(0)));
  dravo_expr ab[] = {a, b};
  ASSERT_EQ(dravo_function_value_add_assignment(value, &a, 1, integer(1)), 0);
  ASSERT_EQ(dravo_function_value_add_assignment(value, ab, 2, integer(2)), 0);

  // Three entries in the table's order; the default value's has no arguments,
  // so reading argument 0 of it fails with the range message.
  int with_arguments = 0;
  for (unsigned int i = 0; i < 3; ++i) {
    dravo_reset_error_message();
    // The loop does not assume at which position the default sits. It only counts the entries that
    // have an argument 0.
    if (dravo_function_value_get_jth_param_of_ith_assignment(value, i, 0).repr != nullptr) {
      ++with_arguments;
    } else {
      EXPECT_EQ(message(), "vector::_M_range_check: __n (which is 0) >= this->size() (which is 0)");
    }
  }
  EXPECT_EQ(with_arguments, 2);
  dravo_reset_error_message();
  // Position 3 is past the three entries, yet it returns null without a message, unlike a bad
  // argument index.
  EXPECT_EQ(dravo_function_value_get_jth_param_of_ith_assignment(value, 3, 0).repr, nullptr);
  EXPECT_EQ(message(), "<none>");
  // Argument 7 is out of range whatever entry 0 holds, so only the start of the range message is
  // checked, not the size.
  EXPECT_EQ(dravo_function_value_get_jth_param_of_ith_assignment(value, 0, 7).repr, nullptr);
  EXPECT_NE(message().find("vector::_M_range_check: __n (which is 7) >= this->size()"),
            std::string::npos);
}

TEST_F(ModelObjectFunctions, MutatorsFailWithOne) {
  dravo_function_value value = keep(dravo_function_value_new());
  // These mutators return 1, not -1, on failure, and they set the message.
  EXPECT_EQ(dravo_function_value_set_default_value(value, dravo_expr{}), 1);
  EXPECT_EQ(message(), deref);
  // An error function-value handle also gives 1.
  EXPECT_EQ(dravo_function_value_add_assignment(dravo_function_value{}, nullptr, 0, integer(1)), 1);
  dravo_expr null_arg[] = {dravo_expr{}};
  EXPECT_EQ(dravo_function_value_add_assignment(value, null_arg, 1, integer(1)), 1);
  // After the failed calls the value still works: the default is set and read back.
  EXPECT_EQ(dravo_function_value_set_default_value(value, integer(3)), 0);
  EXPECT_EQ(dravo_function_value_get_default_value(value).repr, integer(3).repr);
}

}  // namespace
