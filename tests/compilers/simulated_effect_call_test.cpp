// Calling simulated effects with the checks on their callback and answer.

#include "compilers/simulated_effect_call.hpp"

#include "compilers_test_support.hpp"
#include "plans/search_state.hpp"

namespace dravo::testing {
namespace {

using model::call_simulated_effect;

// Each test starts from an effect anchored at the start that writes two integer fluents, x and y,
// so any callback must answer with exactly two values.
class SimulatedEffectCallTest : public CompilerTest {
 protected:
  SimulatedEffectCallTest() {
    effect.timing = ef.make_start_anchor();
    effect.fluents = {
        ef.make_fluent_reference(mf.make_fluent("x", mf.make_integer_type(), {}, {}), {}),
        ef.make_fluent_reference(mf.make_fluent("y", mf.make_integer_type(), {}, {}), {})};
  }
  model::SimulatedEffectImpl effect;
  SearchState state{2, 0};
  FluentIndex index;
};

TEST_F(SimulatedEffectCallTest, TheCallbackSeesTheStateAndItsArguments) {
  const SearchState* seen = nullptr;
  // The callback records the state pointer and echoes its first argument, so the checks below show
  // that the arguments go in and the answer comes out unchanged.
  effect.callback = [&](const SearchState* s, const FluentIndex&, const std::vector<Node*>& args) {
    seen = s;
    return std::vector<Node*>{args[0], number(2)};
  };
  EXPECT_EQ(call_simulated_effect(effect, &state, index, {number(1)}),
            (std::vector<Node*>{number(1), number(2)}));
  EXPECT_EQ(seen, &state);
}

// The fixture effect has no callback yet, so the first call fails on that check. The length check
// runs only once a callback is set, and a one-value answer for two fluents fails it.
TEST_F(SimulatedEffectCallTest, AMissingCallbackOrAWrongAnswerLengthFails) {
  EXPECT_EQ(error_text([&] { call_simulated_effect(effect, &state, index, {}); }),
            "InternalError: Found a simulated effect without a callback");
  effect.callback = [&](const SearchState*, const FluentIndex&, const std::vector<Node*>&) {
    return std::vector<Node*>{number(1)};
  };
  EXPECT_EQ(error_text([&] { call_simulated_effect(effect, &state, index, {}); }),
            "InternalError: A simulated effect gave 1 values for 2 fluents");
}

TEST_F(SimulatedEffectCallTest, AGroundEffectWithALiftedEffectWithoutCallbackFails) {
  // The copy is made while the effect still lacks a callback, so calling through the ground
  // wrapper reaches the same check.
  auto lifted = std::make_shared<model::SimulatedEffectImpl>(effect);
  model::GroundSimulatedEffect ground(lifted, {number(4)});
  EXPECT_EQ(error_text([&] { ground(&state, index, {}); }),
            "InternalError: Found a simulated effect without a callback");
}

}  // namespace
}  // namespace dravo::testing
