// Plans as PDDL planners print them, read for a problem of the PDDL reader.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::testing {
namespace {

// One durative action and two rooms. Walk-To and Hall-A are read back as action_Walk_To and
// Hall_A, as the tests below expect.
const char* const kRooms = R"(
(define (domain rooms)
  (:requirements :typing :durative-actions)
  (:types room)
  (:predicates (in ?r - room))
  (:durative-action Walk-To
    :parameters (?from ?to - room)
    :duration (= ?duration 5)
    :condition (at start (in ?from))
    :effect (and (at start (not (in ?from))) (at end (in ?to)))))
(define (problem two-rooms)
  (:domain rooms)
  (:objects Hall-A kitchen - room)
  (:init (in Hall-A))
  (:goal (in kitchen)))
)";

class PddlPlanText : public ::testing::Test {
 protected:
  // Each test parses the problem anew into its own environment.
  PddlPlanText() {
    std::istringstream in(kRooms);
    problem = PddlParser(env).parse(in);
  }

  // either picks parse_either over parse_pddl. With an empty file name, messages end in "at line
  // N".
  std::shared_ptr<TimeTriggeredPlan> read(const std::string& text, bool either = false,
                                          const std::string& file = "") {
    std::istringstream in(text);
    TTPParser parser(env, problem);
    parser.set_file_name(file);
    return either ? parser.parse_either(in) : parser.parse_pddl(in);
  }

  Node* object(const std::string& name) {
    // .at throws for a name the problem does not have.
    return env.expression_factory.make_instance_reference(problem->instances_by_name.at(name));
  }

  Environment env;
  std::shared_ptr<model::ProblemInstanceImpl> problem;
};

TEST_F(PddlPlanText, NamesAsTheReaderMakesThemWithoutCase) {
  // Mixed case, CRLF line ends, comment lines, spaces inside the parentheses and before the colon,
  // and a decimal time are all accepted.
  const auto plan = read(
      "; found by a planner\n"
      "0.000: (walk-to hall-a KITCHEN)  [5.000]\r\n"
      "  5.5 : ( WALK-TO Kitchen Hall-A ) [5] ; back\n");
  ASSERT_EQ(plan->size(), 2u);
  const auto& first = *plan->steps.at(rational(0)).at(0);
  EXPECT_EQ(first.action, problem->actions.at("action_Walk_To"));
  EXPECT_EQ(first.parameters, (std::vector<Node*>{object("Hall_A"), object("kitchen")}));
  EXPECT_EQ(first.duration, rational(5));
  // 5.5 is kept as the rational 11/2.
  const auto& second = *plan->steps.at(rational(11, 2)).at(0);
  EXPECT_EQ(second.parameters, (std::vector<Node*>{object("kitchen"), object("Hall_A")}));
  EXPECT_EQ(text_of(*plan),
            "0: action_Walk_To(Hall_A, kitchen) [5]\n"
            "5.5: action_Walk_To(kitchen, Hall_A) [5]\n");
}

TEST_F(PddlPlanText, StepWithoutDurationHasNone) {
  // A step with no bracketed duration.
  const auto plan = read("1: (walk-to hall-a kitchen)\n");
  const auto& step = *plan->steps.at(rational(1)).at(0);
  EXPECT_FALSE(step.has_duration);
  EXPECT_EQ(step.duration, rational(0));
}

TEST_F(PddlPlanText, RefusesWhatDoesNotMatchTheProblem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0: (fly hall-a kitchen) [5]", "ParserError: Action fly not found at line 1"},
      {"0: (walk-to hall-a garden) [5]", "ParserError: Parameter not correct: garden at line 1"},
      // '-' and '_' are different characters in PDDL names.
      {"0: (walk_to hall-a kitchen) [5]", "ParserError: Action walk_to not found at line 1"},
      {"0: (walk-to HALL_A kitchen) [5]", "ParserError: Parameter not correct: HALL_A at line 1"},
      {"0: (walk-to hall-a) [5]", "ParserError: Wrong number of parameters at line 1"},
      {"\n0: (walk-to hall-a kitchen [5]", "ParserError: at line 2"},
      {"0: walk-to(hall-a, kitchen) [5]", "ParserError: at line 1"},
      {"0: (walk-to hall-a kitchen) [5/0]", "ParserError: Number not correct ("},
  };
  // A prefix match, so a message may carry detail after the expected text, as with the
  // zero-denominator case.
  for (const auto& [text, error] : cases) {
    EXPECT_EQ(error_text([&] { read(text); }).rfind(error, 0), 0u)
        << text << "\ngot: " << error_text([&] { read(text); });
  }
}

// The first step line tells the two forms apart.
TEST_F(PddlPlanText, EitherFormIsRead) {
  // A comment and a blank line come before the first step, which is in PDDL form.
  EXPECT_EQ(text_of(*read("; plan\n\n0: (walk-to hall-a kitchen) [5]\n", true)),
            "0: action_Walk_To(Hall_A, kitchen) [5]\n");
  EXPECT_EQ(text_of(*read("0: action_Walk_To(Hall_A, kitchen) [5]\n", true)),
            "0: action_Walk_To(Hall_A, kitchen) [5]\n");
  // Empty text yields an empty plan rather than an error.
  EXPECT_EQ(read("", true)->size(), 0u);
  EXPECT_EQ(error_text([&] { read("0: action_Walk_To(Hall_A, kitchen) [5]\n1: (x)", true); }),
            "ParserError: at line 2: expected an action name, found '(x)'");
}

// A message quotes a name of any length by its first 30 characters, and a
// reader told its file's name starts each message with the file and line,
// as the PDDL reader does.
TEST_F(PddlPlanText, MessagesCutNamesAndNameTheFile) {
  // Five million characters, shown in messages as the first 30 followed by "...".
  const std::string long_name(5000000, 'd');
  const std::string shown = std::string(30, 'd') + "...";
  struct Case {
    std::string text;
    std::string file;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"0: (" + long_name + " hall-a kitchen) [5]", "",
       "ParserError: Action " + shown + " not found at line 1"},
      {"0: (walk-to hall-a " + long_name + ") [5]", "",
       "ParserError: Parameter not correct: " + shown + " at line 1"},
      {"\n0: (" + long_name + " hall-a kitchen) [5]", "plan.txt",
       "ParserError: plan.txt:2: Action " + shown + " not found"},
      {"\n0: (walk-to hall-a site-b) [5]", "plan.txt",
       "ParserError: plan.txt:2: Parameter not correct: site-b"},
      {"0: (walk-to hall-a) [5]", "plan.txt",
       "ParserError: plan.txt:1: Wrong number of parameters"},
      {"0: (walk-to hall-a kitchen) [5/0]", "plan.txt",
       "ParserError: plan.txt:1: Number not correct (bad rational: zero denominator)"},
      {"; plan\n0: (walk-to hall-a kitchen [5]", "plan.txt",
       "ParserError: plan.txt:2: expected an object name or ')', found '[5]'"},
      {"0: action_Walk_To(Hall_A, " + long_name + ") [5]", "plan.txt",
       "ParserError: plan.txt:1: Parameter not correct: " + shown},
      {"0: action_Fly(Hall_A) [5]", "plan.txt", "ParserError: plan.txt:1: Action not found"},
      {"0: Hall_X.action_Walk_To() [5]", "plan.txt", "ParserError: plan.txt:1: Object not found"},
  };
  for (const Case& c : cases) {
    const std::string error = error_text([&] { read(c.text, true, c.file); });
    EXPECT_EQ(error, c.error) << c.text.substr(0, 60);
    // No message grows with the name's length.
    EXPECT_LT(error.size(), 400u);
  }
}

}  // namespace
}  // namespace dravo::testing
