// The best-first and iterated-width planners time each step of a plan by
// its action's duration; an action whose duration they cannot take is
// refused before any search, named as the caller's problem names it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "parsers/anml_parser.hpp"
#include "parsers/problem_files.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/iterated_width_planner.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::testing {
namespace {

using ProblemPtr = std::shared_ptr<model::ProblemInstanceImpl>;

const std::string kRefusal = "InternalError: Actions duration not specified!\n";

ProblemPtr function_duration_pddl(Environment& env) {
  const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/planning/";
  return parse_pddl_files(env, dir + "function_duration_domain.pddl",
                          dir + "function_duration_problem.pddl");
}

// Names with dashes and capitals, and a function of a parameter.
ProblemPtr spelled_function_duration_pddl(Environment& env) {
  const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/planning/";
  return parse_pddl_files(env, dir + "function_duration_spelled_domain.pddl",
                          dir + "function_duration_spelled_problem.pddl");
}

ProblemPtr anml(Environment& env, const std::string& text) {
  std::istringstream in(text);
  return AnmlParser(env).parse(in);
}

// An action of parameters: the line names its ground instance in the
// caller's terms, not the grounder's.
const char* const kEqualToAFunction = R"(
type place;
instance place p1;
fluent integer[0, 9] length(place p);
[start] length(p1) := 3;
fluent boolean g := false;
action walk(place p) { duration == length(p); [end] g := true; };
goal [end] g;
)";

const char* const kBoundedOnly = R"(
fluent boolean g := false;
action wait() { duration <= 4; [end] g := true; };
goal [end] g;
)";

struct RefusalCase {
  const char* what;
  ProblemPtr (*problem)(Environment&);
  std::string second_line;
};

const std::vector<RefusalCase>& refusal_cases() {
  static const std::vector<RefusalCase> cases = {
      {"a PDDL duration given by a function", function_duration_pddl,
       "The duration of (ac1 a00) is given by a function, (fu0): this planner does not take a "
       "duration given by a function."},
      {"a PDDL duration named as the files spell it", spelled_function_duration_pddl,
       "The duration of (ac-One A-01) is given by a function, (+ (fu-zero A-01) 1): this planner "
       "does not take a duration given by a function."},
      {"an ANML duration equal to a function",
       [](Environment& env) { return anml(env, kEqualToAFunction); },
       "The duration of walk(p1) is given by a function, length(p1): this planner does not "
       "take a duration given by a function."},
      {"a duration only bounded", [](Environment& env) { return anml(env, kBoundedOnly); },
       "The action wait() does not fix its duration."},
  };
  return cases;
}

TEST(DurationRefusal, BestFirstNamesTheActionAndWhy) {
  for (const RefusalCase& c : refusal_cases()) {
    Environment env;
    const ProblemPtr problem = c.problem(env);
    env.configuration.set_value("didoror-heuristic", "hff");
    EXPECT_EQ(error_text([&] { didoror::DIdororPlanner(env, problem, 0, nullptr); }),
              kRefusal + c.second_line)
        << c.what;
  }
}

// The refusal comes before the first width, with the same text.
TEST(DurationRefusal, IteratedWidthNamesTheActionAndWhy) {
  for (const RefusalCase& c : refusal_cases()) {
    Environment env;
    const ProblemPtr problem = c.problem(env);
    LogCapture log(static_cast<int>(LogLevel::INFO));
    EXPECT_EQ(error_text([&] { iw::IWPlanner(env, problem).solve(); }), kRefusal + c.second_line)
        << c.what;
    EXPECT_EQ(log.text().find("Start IW"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace dravo::testing
