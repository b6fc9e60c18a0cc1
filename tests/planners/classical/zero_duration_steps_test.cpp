// The best-first planners view a step as one change. A step of duration 0
// starts and ends at one instant, where its start and end are one happening:
// when the two assign one fluent (the library's rule for problems not read
// from PDDL), no step of duration 0 is valid. An action fixed at 0 is then
// left out, and one whose duration is evaluated applies only in states where
// it comes out above 0. (The PDDL cases, under PDDL 2.1's rule, are run
// through the command in tests/tools/planner_verdict_command_test.sh.)

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "parsers/anml_parser.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/iterated_width_planner.hpp"
#include "plans/time_triggered_plan.hpp"
#include "support/dravo_test_support.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

using ProblemPtr = std::shared_ptr<model::ProblemInstanceImpl>;

ProblemPtr anml(Environment& env, const std::string& text) {
  std::istringstream in(text);
  return AnmlParser(env).parse(in);
}

struct Planner {
  const char* name;
  std::function<std::shared_ptr<Plan>(Environment&, const ProblemPtr&)> solve;
};

const std::vector<Planner>& planners() {
  static const std::vector<Planner> all = {
      {"didoror hff",
       [](Environment& env, const ProblemPtr& p) {
         env.configuration.set_value("didoror-heuristic", "hff");
         return didoror::DIdororPlanner(env, p, 0, nullptr).solve();
       }},
      {"didoror blind",
       [](Environment& env, const ProblemPtr& p) {
         env.configuration.set_value("didoror-heuristic", "blind");
         return didoror::DIdororPlanner(env, p, 0, nullptr).solve();
       }},
      {"iw", [](Environment& env, const ProblemPtr& p) { return iw::IWPlanner(env, p).solve(); }},
  };
  return all;
}

// `flip` deletes p at its start and adds it at its end.
const char* const kFixedAtZero = R"(
fluent boolean p := false;
action flip() { duration := 0; [start] p := false; [end] p := true; };
goal [end] p;
)";

// The same at duration 1 is a valid step.
const char* const kFixedAtOne = R"(
fluent boolean p := false;
action flip() { duration := 1; [start] p := false; [end] p := true; };
goal [end] p;
)";

// `flip` lasts d, 0 at first: only after `stretch` has set d to 2 (which
// the goal q needs too, or hff would leave `stretch` out as useless).
const char* const kEvaluated = R"(
fluent boolean p := false;
fluent boolean q := false;
fluent integer[0, 5] d := 0;
action flip() { duration := d; [start] p := false; [end] p := true; };
action stretch() { duration := 1; [start] d := 2; [end] q := true; };
goal [end] p and q;
)";

// The same where `stretch` does nothing else: it is needed for flip's
// duration alone.
const char* const kOnlyLengthened = R"(
fluent boolean p := false;
fluent integer[0, 5] d := 0;
action flip() { duration := d; [start] p := false; [end] p := true; };
action stretch() { duration := 1; [start] d := 2; };
goal [end] p;
)";

// Reading at the start what the end assigns is no double effect.
const char* const kReadAtStart = R"(
fluent boolean p := true;
fluent boolean q := false;
action use() { duration := 0; [start] p; [end] p := false; [end] q := true; };
goal [end] q;
)";

struct Case {
  const char* what;
  const char* text;
  bool planned;
  const char* step;  // a step the plan must hold, "" for any
};

TEST(ZeroDurationSteps, StartAndEndAssigningOneFluentNeverMeet) {
  const std::vector<Case> cases = {
      {"fixed at 0", kFixedAtZero, false, ""},
      {"fixed at 1", kFixedAtOne, true, "flip() with duration 1"},
      {"evaluated", kEvaluated, true, "flip() with duration 2"},
      {"evaluated, only lengthened", kOnlyLengthened, true, "flip() with duration 2"},
      {"reading at the start", kReadAtStart, true, "use() with duration 0"},
  };
  for (const Case& c : cases) {
    for (const Planner& planner : planners()) {
      Environment env;
      ProblemPtr problem = anml(env, c.text);
      std::shared_ptr<Plan> plan = planner.solve(env, problem);
      const std::string where = std::string(c.what) + ", " + planner.name;
      if (!c.planned) {
        EXPECT_EQ(plan, nullptr) << where << ":\n" << (plan ? text_of(*plan) : "");
        continue;
      }
      ASSERT_NE(plan, nullptr) << where;
      EXPECT_NE(text_of(*plan).find(c.step), std::string::npos) << where << ":\n" << text_of(*plan);
      const ValidationResult verdict =
          TTValidator(env, problem).validate(std::make_shared<TimeTriggeredPlan>(plan));
      EXPECT_TRUE(verdict.valid) << where << ": " << verdict.violation;
    }
  }
}

}  // namespace
}  // namespace dravo::testing
