/*
 * Tests simulated effects made with dravo_simulated_effect_new from a time anchor, fluent
 * references, a C callback and its user data. The fixture applies an effect by calling the
 * internal callback directly, with a null state, an empty interpretation map and the argument
 * nodes. The record callback, driven by a Recorder passed as user data, writes a chosen number of
 * values into the output vector. Tests check that each call starts with an empty output and that
 * the value count must match the fluent count. They also check that an effect without a callback
 * fails only when applied, and that error objects and vector indexes are checked.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/handles.hpp"
#include "api_test_support.hpp"
#include "core/errors.hpp"
#include "dravo/api/dravo.h"
#include "model/simulated_effect.hpp"

namespace {

using dravo::Node;

class SimulatedEffectFunctions : public dravo::api::testing::CInterfaceTest {
 protected:
  // Applies the effect the way the library does: the callback object with a
  // state, an interpretation and the action's arguments.
  std::vector<Node*> apply(dravo_simulated_effect effect, const std::vector<Node*>& arguments) {
    auto impl = dravo::api::to_simulated_effect(effect);
    // The state is null here, and record never reads it.
    return impl->callback(nullptr, interpretation_, arguments);
  }

  std::unordered_map<Node*, std::size_t> interpretation_;
};

// Writes `values_to_write` copies of its first argument and records what it saw.
struct Recorder {
  int calls = 0;
  // Starts at 99 so that a seen size of 0 shows the callback really ran and saw an empty output.
  std::size_t output_size_seen = 99;
  std::size_t values_to_write = 1;
  dravo_expr first_argument{};
};

void record(dravo_classical_state, dravo_interpretation, dravo_vector_expr arguments,
            dravo_vector_expr output, void* user_data) {
  auto* recorder = static_cast<Recorder*>(user_data);
  ++recorder->calls;
  // Reads index 0, so applying with no arguments would leave a null expression here along with an
  // error message.
  recorder->first_argument = dravo_vector_get_expr(arguments, 0);
  // The size of the output as handed in, before anything is written to it.
  recorder->output_size_seen = dravo::api::to_vector_expr(output).size();
  for (std::size_t i = 0; i < recorder->values_to_write; ++i) {
    dravo_vector_add_expr(output, recorder->first_argument);
  }
  // Appending to the arguments cannot change the library's list.
  dravo_vector_add_expr(arguments, recorder->first_argument);
}

TEST_F(SimulatedEffectFunctions, CallbackFillsAnEmptyOutputPerCall) {
  dravo_expr level = reference(fluent("level", integer_type()));
  dravo_expr start = dravo_expr_make_start_anchor(env_);
  Recorder recorder;
  dravo_simulated_effect effect =
      keep(dravo_simulated_effect_new(start, &level, 1, record, &recorder));
  ASSERT_EQ(dravo_simulated_effect_is_error(effect), 0);

  const std::vector<Node*> arguments{dravo::api::to_expr(integer(4))};
  for (int run = 0; run < 2; ++run) {
    std::vector<Node*> values = apply(effect, arguments);
    ASSERT_EQ(values.size(), 1u);
    // Pointers are compared, so the output holds the very argument node.
    EXPECT_EQ(values[0], arguments[0]);
    // The size is seen as 0 on both runs, so values written in the first call do not carry into
    // the second.
    EXPECT_EQ(recorder.output_size_seen, 0u);
  }
  EXPECT_EQ(recorder.calls, 2);
  // The caller's argument vector still has one element after the callback appended to its view.
  EXPECT_EQ(arguments.size(), 1u);
}

TEST_F(SimulatedEffectFunctions, WrongNumberOfValuesFails) {
  dravo_expr level = reference(fluent("level", integer_type()));
  Recorder recorder;
  recorder.values_to_write = 2;
  dravo_simulated_effect effect = keep(
      dravo_simulated_effect_new(dravo_expr_make_end_anchor(env_), &level, 1, record, &recorder));
  // Two values for one fluent fail with an InternalError that gives both counts, and zero values
  // below fail the same way.
  try {
    apply(effect, {dravo::api::to_expr(integer(1))});
    FAIL() << "no error";
  } catch (const dravo::InternalError& error) {
    EXPECT_STREQ(error.what(),
                 "InternalError: A simulated effect callback gave 2 values for 1 fluents");
  }
  recorder.values_to_write = 0;
  EXPECT_THROW(apply(effect, {dravo::api::to_expr(integer(1))}), dravo::InternalError);
}

TEST_F(SimulatedEffectFunctions, WithoutCallbackIsAcceptedButCannotBeApplied) {
  dravo_simulated_effect effect = keep(
      dravo_simulated_effect_new(dravo_expr_make_start_anchor(env_), nullptr, 0, nullptr, nullptr));
  // Creation accepts an effect with no callback and no fluents; the error comes only from apply.
  ASSERT_EQ(dravo_simulated_effect_is_error(effect), 0);  // no fluents, no callback
  try {
    apply(effect, {});
    FAIL() << "no error";
  } catch (const dravo::InternalError& error) {
    EXPECT_STREQ(error.what(),
                 "InternalError: A simulated effect without a callback cannot be applied");
  }
}

TEST_F(SimulatedEffectFunctions, ErrorObjects) {
  const std::string deref = "InternalError: Error-object passed to deref function";
  dravo_expr fluents[] = {reference(fluent("level", integer_type())), dravo_expr{}};
  // The second fluent is a default handle, so creation with a count of 2 fails.
  EXPECT_EQ(
      dravo_simulated_effect_new(dravo_expr_make_start_anchor(env_), fluents, 2, record, nullptr)
          .repr,
      nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  // With a count of 1 only the valid fluent is read, so this failure comes from the default
  // anchor.
  EXPECT_EQ(dravo_simulated_effect_new(dravo_expr{}, fluents, 1, record, nullptr).repr, nullptr);
  EXPECT_EQ(message(), deref);

  // An action takes its simulated effects shared; an error object among them fails.
  dravo_simulated_effect effects[] = {dravo_simulated_effect{}};
  // An error object among the action's simulated effects makes the action fail.
  EXPECT_EQ(dravo_action_new(env_, "a", nullptr, 0, nullptr, 0, nullptr, 0, effects, 1).repr,
            nullptr);
  EXPECT_EQ(message(), deref);
}

TEST_F(SimulatedEffectFunctions, VectorIndexIsChecked) {
  std::vector<Node*> values{dravo::api::to_expr(integer(1))};
  dravo_vector_expr view = dravo::api::make_vector_expr_handle(values);
  EXPECT_EQ(dravo_vector_get_expr(view, 0).repr, values[0]);
  // Index 1 is past the end, so the result is null and the message is the standard library's
  // range-check text.
  EXPECT_EQ(dravo_vector_get_expr(view, 1).repr, nullptr);
  EXPECT_EQ(message(), "vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)");
  // Adding an error object returns -1 and leaves the view as it was, while adding a valid node
  // returns 0 and makes it index 1.
  EXPECT_EQ(dravo_vector_add_expr(view, dravo_expr{}), -1);
  EXPECT_EQ(message(), "InternalError: Error-object passed to deref function");
  EXPECT_EQ(dravo_vector_add_expr(view, integer(2)), 0);
  // The repr pointers are equal, meaning integer(2) gives the same node on each call.
  EXPECT_EQ(dravo_vector_get_expr(view, 1).repr, integer(2).repr);
}

// A view the caller made itself (an empty handle) holds no callback data.
TEST_F(SimulatedEffectFunctions, ViewsWithoutCallbackDataFailAsErrorObjects) {
  const std::string deref = "InternalError: Error-object passed to deref function";
  EXPECT_EQ(dravo_vector_get_expr(dravo_vector_expr{}, 0).repr, nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_vector_add_expr(dravo_vector_expr{}, integer(1)), -1);
  EXPECT_EQ(message(), deref);
  // The internal conversions throw InternalError on empty handles instead of returning null.
  EXPECT_THROW(dravo::api::to_classical_state(dravo_classical_state{}), dravo::InternalError);
  using Index = std::unordered_map<Node*, std::size_t>;
  EXPECT_THROW(dravo::api::to_interpretation<Index>(dravo_interpretation{}), dravo::InternalError);
}

}  // namespace
