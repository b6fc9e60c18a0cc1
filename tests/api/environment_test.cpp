/*
 * Tests the environment-level C functions against the Configuration and warning manager reached
 * through to_env, which lets a test read back what a setter stored. Setters return 0 on success.
 * On failure they return -1 and set a message. An option name of another kind is reported as
 * undefined, and the stored value stays as it was. Warnings are read from the environment by
 * index. The logging setter is checked through Log's static members, which the last test puts back
 * by hand.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "api/handles.hpp"
#include "core/environment.hpp"
#include "core/log.hpp"
#include "dravo/api/dravo.h"

namespace {

class EnvironmentFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    dravo_reset_error_message();
    env_ = dravo_env_new();
    ASSERT_EQ(dravo_env_is_error(env_), 0);
  }
  void TearDown() override {
    EXPECT_EQ(dravo_env_destroy(env_), 0);
    dravo_reset_error_message();
  }
  dravo::Configuration& configuration() { return dravo::api::to_env(env_).configuration; }
  std::string message() {
    const char* text = dravo_get_last_error_message();
    return text == nullptr ? "<none>" : text;
  }

  dravo_env env_{};
};

TEST_F(EnvironmentFunctions, SettersConvertTheirValues) {
  // Any nonzero int is stored as true, so 2 reads back as true.
  EXPECT_EQ(dravo_env_set_boolean_option(env_, "debug", 2), 0);
  EXPECT_TRUE(configuration().get_boolean_value("debug"));
  EXPECT_EQ(dravo_env_set_boolean_option(env_, "debug", 0), 0);
  EXPECT_FALSE(configuration().get_boolean_value("debug"));
  EXPECT_EQ(dravo_env_set_integer_option(env_, "smt-max-horizon", -5), 0);
  EXPECT_EQ(configuration().get_integer_value("smt-max-horizon"), -5L);
  EXPECT_EQ(dravo_env_set_float_option(env_, "weight", 0.3f), 0);
  // The float is widened to double, so the expected value is 0.3f cast to double, not 0.3.
  EXPECT_EQ(configuration().get_float_value("weight"), static_cast<double>(0.3f));
  EXPECT_EQ(dravo_env_set_string_option(env_, "algorithm", "not-an-algorithm"), 0);
  EXPECT_EQ(configuration().get_string_value("algorithm"), "not-an-algorithm");
  const char* heuristics[] = {"hff", "hmax", "ignored"};
  // The count, not the array length, decides how many entries are read: 2 of the 3.
  EXPECT_EQ(dravo_env_set_vector_string_option(env_, "ftp-heuristic", heuristics, 2), 0);
  EXPECT_EQ(configuration().get_vector_string_value("ftp-heuristic"),
            (std::vector<std::string>{"hff", "hmax"}));
  // A negative count stores an empty vector.
  EXPECT_EQ(dravo_env_set_vector_string_option(env_, "ftp-heuristic", heuristics, -1), 0);
  EXPECT_TRUE(configuration().get_vector_string_value("ftp-heuristic").empty());
  EXPECT_EQ(dravo_get_last_error_message(), nullptr);
}

TEST_F(EnvironmentFunctions, UnknownOrOtherKindNameChangesNothing) {
  EXPECT_EQ(dravo_env_set_integer_option(env_, "weight", 1), -1);
  EXPECT_EQ(message(), "InvalidParameterError: Undefined option weight");
  // The option still reads 0.5 after the rejected integer setter.
  EXPECT_EQ(configuration().get_float_value("weight"), 0.5);
  const char* one[] = {"hadd"};
  EXPECT_EQ(dravo_env_set_vector_string_option(env_, "weight", one, 1), -1);
  EXPECT_EQ(message(), "InvalidParameterError: Undefined option weight");
}

TEST_F(EnvironmentFunctions, NullTextsFail) {
  const char* with_null[] = {"hadd", nullptr};
  EXPECT_EQ(dravo_env_set_boolean_option(env_, nullptr, 1), -1);
  EXPECT_EQ(message(), "basic_string::_M_construct null not valid");
  dravo_reset_error_message();
  // The null at index 1 makes the call fail with the string construction message. Afterwards the
  // option reads {"hadd"}.
  EXPECT_EQ(dravo_env_set_vector_string_option(env_, "ftp-heuristic", with_null, 2), -1);
  EXPECT_EQ(message(), "basic_string::_M_construct null not valid");
  EXPECT_EQ(configuration().get_vector_string_value("ftp-heuristic"),
            std::vector<std::string>{"hadd"});
}

TEST_F(EnvironmentFunctions, WarningsAreBorrowedFromTheEnvironment) {
  EXPECT_EQ(dravo_env_get_warnings_num(env_), 0);
  // Warnings are added straight through the manager, and a repeated text is counted each time.
  dravo::api::to_env(env_).warning_manager.warn("careful");
  dravo::api::to_env(env_).warning_manager.warn("careful");
  EXPECT_EQ(dravo_env_get_warnings_num(env_), 2);
  EXPECT_STREQ(dravo_env_get_warning(env_, 1), "careful");
  // Index 2 is one past the end of two warnings. The getter returns null and leaves the standard
  // library's range-check message.
  EXPECT_EQ(dravo_env_get_warning(env_, 2), nullptr);
  EXPECT_EQ(message(), "vector::_M_range_check: __n (which is 2) >= this->size() (which is 2)");
}

TEST(LoggingLevel, ClampsAndDirectsTheLogToStandardError) {
  // -3 is clamped up to 0 and 9 down to 5, and each call points the log stream at std::cerr.
  EXPECT_EQ(dravo_set_logging_level(-3), 0);
  EXPECT_EQ(dravo::Log::reporting_level_, 0);
  EXPECT_EQ(dravo::Log::stream_, &std::cerr);
  EXPECT_EQ(dravo_set_logging_level(9), 0);
  EXPECT_EQ(dravo::Log::reporting_level_, 5);
  // These members are static and shared by every test, so they are reset to 1 and nullptr so that
  // later tests do not inherit the changes.
  dravo::Log::reporting_level_ = 1;
  dravo::Log::stream_ = nullptr;
}

}  // namespace
