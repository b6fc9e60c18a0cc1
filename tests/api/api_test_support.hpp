/*
 * Gives C-interface tests a fixture that opens one environment per test and records a release
 * closure for each kept handle. TearDown runs these closures in reverse order of creation, so
 * every handle is destroyed before any handle made earlier, and all of them before the
 * environment. The typed keep overloads choose the matching destroy function. The shorthand
 * builders go through them, so a test can make a type, parameter, fluent, instance or action in
 * one call. The expression builders return plain values and pass nothing to keep.
 */
#pragma once

// A fixture for tests of the C functions: a fresh environment per test, the
// handles a test makes destroyed before it, and the last error message.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dravo/api/dravo.h"

namespace dravo::api::testing {

class CInterfaceTest : public ::testing::Test {
 protected:
  // Clearing the last message first lets each test check only messages it caused itself. The
  // ASSERT fails setup, and with it the test, if the new environment is an error object.
  void SetUp() override {
    dravo_reset_error_message();
    env_ = dravo_env_new();
    ASSERT_EQ(dravo_env_is_error(env_), 0);
  }

  void TearDown() override {
    // Walks the list backward, so a handle made later, such as a fluent over a type, is released
    // before the handles it was made from.
    for (auto release = releases_.rbegin(); release != releases_.rend(); ++release) (*release)();
    releases_.clear();
    // A nonzero result fails the test but does not stop teardown, because EXPECT is not fatal.
    EXPECT_EQ(dravo_env_destroy(env_), 0);
    dravo_reset_error_message();
  }

  // The last error message, "<none>" when none is set.
  static std::string message() {
    const char* text = dravo_get_last_error_message();
    return text == nullptr ? "<none>" : text;
  }

  // Destroys the handle when the test ends, before the environment.
  template <typename Handle>
  Handle keep(Handle handle, int (*destroy)(Handle)) {
    // The closure copies both the handle value and the function pointer, so it still works after
    // the caller's variable is gone. The result of the destroy call is dropped.
    releases_.push_back([handle, destroy] { destroy(handle); });
    return handle;
  }

  // Each overload only picks the destroy function for its handle type, and overload resolution on
  // the handle struct selects it.
  dravo_type keep(dravo_type type) { return keep(type, dravo_type_destroy); }
  dravo_param keep(dravo_param param) { return keep(param, dravo_parameter_destroy); }
  dravo_fluent keep(dravo_fluent fluent) { return keep(fluent, dravo_fluent_destroy); }
  dravo_constant keep(dravo_constant constant) { return keep(constant, dravo_constant_destroy); }
  dravo_action keep(dravo_action action) { return keep(action, dravo_action_destroy); }
  dravo_instance keep(dravo_instance instance) { return keep(instance, dravo_instance_destroy); }
  dravo_problem keep(dravo_problem problem) { return keep(problem, dravo_problem_destroy); }
  dravo_function_value keep(dravo_function_value value) {
    return keep(value, dravo_function_value_destroy);
  }
  dravo_simulated_effect keep(dravo_simulated_effect effect) {
    return keep(effect, dravo_simulated_effect_destroy);
  }
  dravo_action_iter keep(dravo_action_iter iter) { return keep(iter, dravo_action_iter_destroy); }
  dravo_fluent_iter keep(dravo_fluent_iter iter) { return keep(iter, dravo_fluent_iter_destroy); }
  dravo_constant_iter keep(dravo_constant_iter iter) {
    return keep(iter, dravo_constant_iter_destroy);
  }
  dravo_instance_iter keep(dravo_instance_iter iter) {
    return keep(iter, dravo_instance_iter_destroy);
  }
  dravo_param_iter keep(dravo_param_iter iter) { return keep(iter, dravo_param_iter_destroy); }
  dravo_expr_iter keep(dravo_expr_iter iter) { return keep(iter, dravo_expr_iter_destroy); }

  // Shorthands over env_ whose handles live until the test ends.
  dravo_type boolean() { return keep(dravo_boolean_type(env_)); }
  dravo_type integer_type() { return keep(dravo_integer_type(env_)); }
  dravo_type user_type(const char* name) { return keep(dravo_user_type_new(env_, name)); }
  dravo_param param(const char* name, dravo_type type) {
    return keep(dravo_parameter_new(name, type));
  }
  // The path is passed as null with count 0. params.data() may be null for an empty vector, which
  // is always paired with a count of 0.
  dravo_fluent fluent(const char* name, dravo_type type, std::vector<dravo_param> params = {}) {
    return keep(dravo_fluent_new(env_, name, type, nullptr, 0, params.data(),
                                 static_cast<int>(params.size())));
  }
  dravo_instance instance(const char* name, dravo_type type) {
    return keep(dravo_instance_new(env_, name, type));
  }
  // The two array arguments not taken from the caller are passed as null with 0. Params and body
  // go in as array plus count.
  dravo_action action(const char* name, std::vector<dravo_expr> body = {},
                      std::vector<dravo_param> params = {}) {
    return keep(dravo_action_new(env_, name, nullptr, 0, params.data(),
                                 static_cast<int>(params.size()), body.data(),
                                 static_cast<int>(body.size()), nullptr, 0));
  }
  // Expression handles are not passed to keep and come back as plain values.
  dravo_expr integer(long value) { return dravo_expr_make_integer_constant(env_, value); }
  // The argument count goes in as unsigned int, unlike the int counts of the other builders.
  dravo_expr reference(dravo_fluent f, std::vector<dravo_expr> args = {}) {
    return dravo_expr_make_fluent_reference(env_, f, args.data(),
                                            static_cast<unsigned int>(args.size()));
  }
  dravo_expr object(dravo_instance o) { return dravo_expr_make_instance_reference(env_, o); }

  // Value-initialized, so it is an empty handle until SetUp assigns the new environment.
  dravo_env env_{};

 private:
  // Release closures in creation order. TearDown runs them backward and then clears the list.
  std::vector<std::function<void()>> releases_;
};

}  // namespace dravo::api::testing
