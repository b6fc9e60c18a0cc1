// The order of the closed-world statements: whatever order the ground atoms
// come in, they leave in the order of their names as texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "parsers/reading_order.hpp"
#include "pddl_test_support.hpp"

namespace dravo::testing {
namespace {

using Texts = std::vector<std::string>;

class ReadingOrderTest : public PddlTest {
 protected:
  Texts ordered(const std::vector<Node*>& ground) {
    return printed_all(in_reading_order(env.expression_factory, ground));
  }
};

TEST_F(ReadingOrderTest, AtomsInAnyOrderLeaveInTheOrderOfTheirNames) {
  // Names compare as texts ("o10" before "o2"); the fluent name comes first,
  // and a fluent without arguments before a longer name it starts.
  auto problem =
      parse(pddl_text("(:types t) (:predicates (bc) (b ?x - t) (a ?x ?y ?z - t) (aa ?x ?y - t))",
                      "(:objects o2 o10 o1 - t)"));
  std::vector<Node*> ground = problem->ground_fluent_list(true);
  Texts expected = printed_all(ground);
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(expected.size(), 27u + 9u + 3u + 1u);
  ASSERT_EQ(expected.front(), "a(o1, o1, o1)");
  ASSERT_EQ(expected[1], "a(o1, o1, o10)");

  std::vector<Node*> reversed(ground.rbegin(), ground.rend());
  std::vector<Node*> shuffled = ground;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  std::vector<Node*> in_order = in_reading_order(env.expression_factory, shuffled);
  for (const auto& given : {ground, reversed, shuffled, in_order}) {
    EXPECT_EQ(ordered(given), expected);
  }
  EXPECT_TRUE(ordered({}).empty());
}

}  // namespace
}  // namespace dravo::testing
