/*
 * Checks guard, the wrapper at the C boundary. It runs a callable and returns its result on
 * success. On any exception it stores a last error message and returns the failure value the
 * caller passed in. The expected texts show three sources: library errors carry their class name
 * as a prefix, standard exceptions give what(), and anything else gives kUnknownErrorText.
 * text_arg turns a C string into std::string, so a null pointer surfaces through guard as the
 * standard library's construction error.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/border.hpp"
#include "core/errors.hpp"
#include "dravo/api/dravo.h"

namespace {

using dravo::api::guard;
using dravo::api::text_arg;

std::string last_message() {
  const char* text = dravo_get_last_error_message();
  return text == nullptr ? "<none>" : text;
}

// Thrown to reach the branch for exceptions outside the std::exception hierarchy.
struct NotAStandardException {};

class Border : public ::testing::Test {
 protected:
  void SetUp() override { dravo_reset_error_message(); }
  void TearDown() override { dravo_reset_error_message(); }
};

TEST_F(Border, SuccessReturnsTheValueAndLeavesTheMessage) {
  EXPECT_EQ(guard(-1, [] { return 7; }), 7);
  // A success sets no message, and the next checks show it also leaves an earlier message in
  // place.
  EXPECT_EQ(dravo_get_last_error_message(), nullptr);
  dravo::api::set_last_error_message("earlier");
  EXPECT_EQ(guard(-1, [] { return 0; }), 0);
  EXPECT_EQ(last_message(), "earlier");
}

// Every kind of exception becomes the last error message and the failure value.
TEST_F(Border, CatchesEveryKindOfException) {
  struct Case {
    const char* name;
    void (*thrower)();
    std::string message;
  };
  const std::vector<Case> cases = {
      {"library error with streamed values",
       [] { throw dravo::InternalError("Found an unknown node: ") << 42; },
       "InternalError: Found an unknown node: 42"},
      {"library error caught as its base",
       [] { throw dravo::InvalidParameterError("Undefined option ") << "weight"; },
       "InvalidParameterError: Undefined option weight"},
      {"standard runtime error", [] { throw std::runtime_error("Divide by zero."); },
       "Divide by zero."},
      {"standard range error", [] { (void)std::vector<int>().at(3); },
       "vector::_M_range_check: __n (which is 3) >= this->size() (which is 0)"},
      {"exhausted memory", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
      {"class outside the standard hierarchy", [] { throw NotAStandardException(); },
       dravo::api::kUnknownErrorText},
      {"plain value", [] { throw 42; }, dravo::api::kUnknownErrorText},
  };
  // Each case starts with no message, so the comparison sees only what guard stored for that case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dravo_reset_error_message();
    EXPECT_EQ(guard(-1,
                    [&] {
                      c.thrower();
                      return 0;
                    }),
              -1);
    EXPECT_EQ(last_message(), c.message);
  }
}

TEST_F(Border, FailureValuesOfEveryResultType) {
  auto fail = [] { throw std::runtime_error("x"); };
  // The failure value is whatever the first argument is, for any result type: a null pointer, an
  // empty handle, -1.0, or an all-ones unsigned value.
  EXPECT_EQ(guard(static_cast<const char*>(nullptr),
                  [&]() -> const char* {
                    fail();
                    return "a";
                  }),
            nullptr);
  EXPECT_EQ(guard(dravo_problem{},
                  [&]() -> dravo_problem {
                    fail();
                    return {nullptr};
                  })
                .repr,
            nullptr);
  EXPECT_EQ(guard(-1.0,
                  [&] {
                    fail();
                    return 1.0;
                  }),
            -1.0);
  // For a 32-bit unsigned, ~0u is 4294967295, the largest value.
  EXPECT_EQ(guard(~0u,
                  [&] {
                    fail();
                    return 1u;
                  }),
            4294967295u);
}

TEST_F(Border, SecondFailureReplacesTheFirst) {
  guard(-1, []() -> int { throw std::runtime_error("first"); });
  guard(-1, []() -> int { throw std::runtime_error("second"); });
  EXPECT_EQ(last_message(), "second");
  dravo_reset_error_message();
  EXPECT_EQ(dravo_get_last_error_message(), nullptr);
}

TEST_F(Border, NullTextArgumentFailsWithTheStandardText) {
  EXPECT_EQ(text_arg("name"), "name");
  EXPECT_EQ(text_arg(""), "");
  // text_arg(nullptr) throws inside guard, so size() is never reached and -1 comes back.
  EXPECT_EQ(guard(-1, [] { return static_cast<int>(text_arg(nullptr).size()); }), -1);
  EXPECT_EQ(last_message(), "basic_string::_M_construct null not valid");
}

TEST_F(Border, VersionNeverSetsAMessage) {
  // The version query is expected to answer without touching the error message.
  EXPECT_STREQ(dravo_get_version(), "Dravo v0.0.1");
  EXPECT_EQ(dravo_get_last_error_message(), nullptr);
}

}  // namespace
