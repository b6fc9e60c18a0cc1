// Reading problems twice in one environment. User types are one object per
// name, so a second problem that declares a type of the first gets the very
// same, already resolved type back: it must read as well as the first and
// leave the first problem as it was.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "anml_test_support.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/metrics.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

class AnmlReparse : public AnmlTest {
 protected:
  Problem parse_file(const std::string& name) {
    std::ifstream in(std::string(DRAVO_FIXTURES_DIR) + "/anml/" + name);
    return reader.parse(in);
  }
};

TEST_F(AnmlReparse, TheSameFileTwiceGivesTwoValidProblems) {
  for (const std::string file : {"logistics.anml", "rovers.anml"}) {
    SCOPED_TRACE(file);
    auto first = parse_file(file);
    const std::string text = text_of(first);
    auto second = parse_file(file);
    // A quantifier gets new variables in each problem, so its statement may
    // take another place among the statements.
    EXPECT_EQ(sorted_lines(text_of(second)), sorted_lines(text));
    EXPECT_EQ(text_of(first), text);
  }
}

TEST_F(AnmlReparse, SharedTypesKeepTheirMembers) {
  const std::string text =
      ":: (\"metric\", \"minimize-action-cost\", 1);\n"
      "type robot with { fluent boolean busy; constant integer size;\n"
      "  action work() :: (\"cost\", 3) { [all] busy; }; type arm; };\n"
      "instance robot r1;\n r1.size := 2;\n";
  auto first = parse(text);
  const auto& robot = first->user_types.at("robot");
  auto busy = robot->fluents.at("busy");
  auto size = robot->constants.at("size");
  auto work = robot->actions.at("work");

  auto second = parse(text);
  EXPECT_EQ(second->user_types.at("robot"), robot);
  EXPECT_EQ(robot->fluents.at("busy"), busy);
  EXPECT_EQ(robot->constants.at("size"), size);
  EXPECT_EQ(robot->actions.at("work"), work);
  for (const auto& problem : {first, second}) {
    ASSERT_EQ(problem->metrics.size(), 1u);
    const auto& costs = static_cast<model::MinimizeActionCost&>(*problem->metrics[0]).costs;
    EXPECT_EQ(costs.at(work), ef.make_integer_constant(integer(3)));
  }
}

TEST_F(AnmlReparse, AnotherDeclarationOfALivingTypeIsARedefinition) {
  auto first = parse("type robot with { fluent boolean busy; }; instance robot r1;");
  const std::string before = text_of(first);
  EXPECT_EQ(parse_error("type robot with { fluent integer busy; };"),
            "RedefinitionError: Type 'robot' already defined with other members");
  EXPECT_EQ(parse_error("type robot with { fluent boolean busy; fluent boolean idle; };"),
            "RedefinitionError: Type 'robot' already defined with other members");
  EXPECT_EQ(parse_error("type machine; type robot < machine with { fluent boolean busy; };"),
            "RedefinitionError: Type 'robot' already defined with other members");
  EXPECT_EQ(text_of(first), before);
}

TEST_F(AnmlReparse, OtherValuesForAConstantOfALivingTypeAreRejected) {
  auto first =
      parse("type robot with { constant integer size; }; instance robot r1; r1.size := 2;");
  const std::string before = text_of(first);
  EXPECT_EQ(parse_error("type robot with { constant integer size; }; instance robot r1; "
                        "r1.size := 5;"),
            "RedefinitionError: Constant 'size' of type 'robot' already has other values in this "
            "environment");
  EXPECT_EQ(text_of(first), before);
}

}  // namespace
}  // namespace dravo::testing
