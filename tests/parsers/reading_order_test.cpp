// The order of the closed-world statements: the ground atoms leave in the
// order of their names as texts, whatever order they were made in.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "parsers/reading_order.hpp"
#include "pddl_test_support.hpp"

namespace dravo::testing {
namespace {

using Texts = std::vector<std::string>;

class ReadingOrderTest : public PddlTest {};

TEST_F(ReadingOrderTest, AtomsLeaveInTheOrderOfTheirNames) {
  // Names compare as texts ("o10" before "o2"); the fluent name comes first,
  // and a fluent without arguments before a longer name it starts. Objects
  // are declared out of text order, so the atoms are made out of it too.
  auto problem = parse(
      pddl_text("(:types t u) (:predicates (bc) (b ?x - t) (a ?x ?y ?z - t) (aa ?x - u ?y - t))",
                "(:objects o2 o10 o1 - t z y - u)"));
  auto tables = problem->ground_fluent_tables(true);
  std::vector<Node*> ground = problem->ground_fluent_list(true);
  ASSERT_EQ(ground.size(), 27u + 6u + 3u + 1u);
  Texts expected = printed_all(ground);
  std::sort(expected.begin(), expected.end());
  ASSERT_NE(printed_all(ground), expected);
  ASSERT_EQ(expected.front(), "a(o1, o1, o1)");
  ASSERT_EQ(expected[1], "a(o1, o1, o10)");
  EXPECT_EQ(printed_all(in_reading_order(env.expression_factory, tables)), expected);
  EXPECT_TRUE(in_reading_order(env.expression_factory, {}).empty());
}

}  // namespace
}  // namespace dravo::testing
