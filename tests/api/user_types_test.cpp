#include <gtest/gtest.h>

#include <string>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"

namespace {

class UserTypeFunctions : public dravo::api::testing::CInterfaceTest {
 protected:
  const std::string not_user = "InvalidParameterError: The given type is not a user type: ";
};

TEST_F(UserTypeFunctions, UserTypesAreInternedByNameWhileHeld) {
  dravo_type first = dravo_user_type_new(env_, "Robot");
  dravo_type second = dravo_user_type_new(env_, "Robot");
  EXPECT_EQ(dravo_type_equality(first, second), 1);
  EXPECT_EQ(dravo_user_type_add_fluent(first, fluent("charge", boolean())), 0);

  dravo_problem problem = dravo_problem_new(env_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                            &second, 1, nullptr, 0);
  EXPECT_EQ(dravo_problem_is_flat(problem), 0);  // the fluent added through the other handle

  dravo_type_destroy(first);
  dravo_type_destroy(second);
  dravo_problem_destroy(problem);  // the last holder
  dravo_type again = user_type("Robot");
  dravo_problem empty = keep(dravo_problem_new(env_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                               &again, 1, nullptr, 0));
  EXPECT_EQ(dravo_problem_is_flat(empty), 1);  // a new, empty type
}

TEST_F(UserTypeFunctions, MembersShareOneSetOfNames) {
  dravo_type robot = user_type("Robot");
  dravo_fluent charge = fluent("charge", boolean());
  EXPECT_EQ(dravo_user_type_add_fluent(robot, charge), 0);
  EXPECT_EQ(dravo_user_type_add_fluent(robot, charge), -1);
  EXPECT_EQ(message(), "RedefinitionError: Name 'charge' already defined in this scope");
  EXPECT_EQ(dravo_user_type_add_action(robot, action("charge")), -1);
  EXPECT_EQ(message(), "RedefinitionError: Name 'charge' already defined in this scope");
  EXPECT_EQ(dravo_user_type_add_user_type(robot, user_type("charge")), -1);
  EXPECT_EQ(message(), "RedefinitionError: Name 'charge' already defined in this scope");
}

TEST_F(UserTypeFunctions, OtherKindsAreNoScopes) {
  dravo_type numbers = keep(dravo_integer_type_lub(env_, 0, 3));
  EXPECT_EQ(dravo_user_type_add_fluent(numbers, fluent("f", boolean())), -1);
  EXPECT_EQ(message(), not_user + "integer [0, 3]");
  EXPECT_EQ(dravo_user_type_add_action(boolean(), action("a")), -1);
  EXPECT_EQ(message(), not_user + "boolean");
  EXPECT_EQ(dravo_user_type_add_user_type(user_type("Robot"), boolean()), -1);
  EXPECT_EQ(message(), not_user + "boolean");
  EXPECT_EQ(dravo_user_type_add_base_type(integer_type(), user_type("Robot")), -1);
  EXPECT_EQ(message(), not_user + "integer");
  EXPECT_EQ(dravo_instance_new(env_, "r1", numbers).repr, nullptr);
  EXPECT_EQ(message(), not_user + "integer [0, 3]");
}

TEST_F(UserTypeFunctions, BasesAreASetWithoutCycles) {
  dravo_type robot = user_type("Robot");
  dravo_type machine = user_type("Machine");
  dravo_type thing = user_type("Thing");
  EXPECT_EQ(dravo_user_type_add_base_type(robot, machine), 0);
  EXPECT_EQ(dravo_user_type_add_base_type(robot, machine), 0);
  EXPECT_EQ(dravo_user_type_add_base_type(machine, thing), 0);
  EXPECT_EQ(message(), "<none>");

  EXPECT_EQ(dravo_user_type_add_base_type(thing, robot), -1);
  EXPECT_EQ(message(),
            "InvalidParameterError: Base type 'Robot' of 'Thing' would close a cycle of bases");
  EXPECT_EQ(dravo_user_type_add_base_type(robot, robot), -1);
  EXPECT_EQ(message(),
            "InvalidParameterError: Base type 'Robot' of 'Robot' would close a cycle of bases");
  // Numeric bases stay allowed.
  EXPECT_EQ(dravo_user_type_add_base_type(thing, integer_type()), 0);

  // The instances of a base type include those of the derived types.
  dravo_instance r1 = instance("r1", robot);
  dravo_instance m1 = instance("m1", machine);
  dravo_instance t1 = instance("t1", thing);
  dravo_instance all[] = {r1, m1, t1};
  dravo_type types[] = {robot, machine, thing};
  dravo_problem problem = keep(
      dravo_problem_new(env_, nullptr, 0, nullptr, 0, nullptr, 0, all, 3, types, 3, nullptr, 0));
  dravo_instance_iter machines = keep(dravo_problem_get_user_type_instances(problem, machine));
  std::string names;
  for (dravo_instance i = dravo_instance_iter_next(machines);
       !dravo_instance_iter_is_error(machines) && i.repr != nullptr;
       i = dravo_instance_iter_next(machines)) {
    names += dravo_instance_get_name(i);
    names += ' ';
    dravo_instance_destroy(i);
  }
  EXPECT_EQ(names, "m1 r1 ");
}

TEST_F(UserTypeFunctions, NestingCannotCloseACycle) {
  dravo_type outer = user_type("Outer");
  dravo_type inner = user_type("Inner");
  EXPECT_EQ(dravo_user_type_add_user_type(outer, inner), 0);
  EXPECT_EQ(dravo_user_type_add_user_type(inner, outer), -1);
  EXPECT_EQ(
      message(),
      "InvalidParameterError: User type 'Outer' cannot be nested in 'Inner', which it holds or is");
  EXPECT_EQ(dravo_user_type_add_user_type(inner, inner), -1);
}

}  // namespace
