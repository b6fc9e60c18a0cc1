// The PDDL reader end to end: resolved problems, the closed-world initial
// state, effects, and the errors of the reader itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/concat_stream.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"
#include "pddl_test_support.hpp"

namespace dravo::testing {
namespace {

using Texts = std::vector<std::string>;

const char* kMoveDomain =
    "(define (domain d) (:requirements :typing :durative-actions) (:types loc) "
    "(:predicates (located ?l - loc) (visited ?l - loc)) "
    "(:durative-action move :parameters (?from ?to - loc) :duration (= ?duration 5) "
    ":condition (at start (located ?from)) "
    ":effect (and (at start (not (located ?from))) (at end (located ?to)) "
    "(at end (visited ?to)))))\n";
const char* kMoveProblem =
    "(define (problem p) (:domain d) (:objects a b - loc) (:init (located a)) "
    "(:goal (visited b)))\n";

class PddlReaderTest : public PddlTest {};

TEST_F(PddlReaderTest, ReadsADurativeDomainAndProblem) {
  auto problem = parse(std::string(kMoveDomain) + kMoveProblem);

  ASSERT_EQ(problem->actions.size(), 1u);
  const auto& action = problem->actions.at("action_move");
  ASSERT_EQ(action->parameters().size(), 2u);
  EXPECT_EQ(action->parameters()[0]->name(), "_param_from");
  EXPECT_EQ(action->parameters()[1]->name(), "_param_to");
  EXPECT_EQ(action->parameters()[0]->type()->reference_name(), "loc");
  EXPECT_EQ(action->parameters()[1]->type()->reference_name(), "loc");
  EXPECT_EQ(sorted(body(problem, "action_move")),
            sorted({"(duration == 5.0)", "[start] located(_param_from)",
                    "[start] (located(_param_from) := false)", "[end] (located(_param_to) := true)",
                    "[end] (visited(_param_to) := true)"}));

  EXPECT_EQ(problem->fluents.size(), 2u);
  EXPECT_TRUE(problem->has_fluent("located"));
  EXPECT_TRUE(problem->has_fluent("visited"));
  EXPECT_EQ(problem->instances_by_name.size(), 2u);
  EXPECT_TRUE(problem->has_instance("a"));
  EXPECT_TRUE(problem->has_instance("b"));
  EXPECT_EQ(statements(problem),
            Texts({"[start] (located(a) := true)", "[end] visited(b)",
                   "[start] (located(b) := false)", "[start] (visited(a) := false)",
                   "[start] (visited(b) := false)"}));
}

}  // namespace
}  // namespace dravo::testing
