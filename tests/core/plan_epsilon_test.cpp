// The time quantum read from its option: positive numbers in decimal or
// fraction text, and a refusal that names the option and the text otherwise.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/plan_epsilon.hpp"

namespace dravo {
namespace {

// The default text "0.01" reads as exactly 1/100. Decimal and fraction texts set afterwards are
// read the same way, without rounding.
TEST(PlanEpsilon, PositiveNumbersAreReadExactly) {
  Environment env;
  EXPECT_EQ(plan_epsilon(env.configuration), rational(1) / 100);
  const std::vector<std::pair<std::string, rational>> cases = {{"0.5", rational(1) / 2},
                                                               {"1/3", rational(1) / 3},
                                                               {"2", rational(2)},
                                                               {"0.0001", rational(1) / 10000}};
  for (const auto& [text, value] : cases) {
    env.configuration.set_value("plan-epsilon", text);
    EXPECT_EQ(plan_epsilon(env.configuration), value) << text;
  }
}

TEST(PlanEpsilon, ZeroNegativeAndNonNumbersAreRefused) {
  Environment env;
  // Zero in any spelling, negatives, unparsable or empty text, trailing characters and a zero
  // denominator must all surface as this one InvalidParameterError. The raw text is quoted, not
  // the number reader's own exception.
  for (const std::string text : {"0", "0.0", "0/5", "-0.5", "-1", "abc", "", "0.01s", "1/0"}) {
    env.configuration.set_value("plan-epsilon", text);
    std::string message = "no failure";
    try {
      plan_epsilon(env.configuration);
    } catch (const InvalidParameterError& e) {
      message = e.what();
    }
    EXPECT_EQ(message,
              "InvalidParameterError: The option plan-epsilon needs a number above "
              "zero, not \"" +
                  text + "\"");
  }
}

}  // namespace
}  // namespace dravo
