// The search planners on a problem whose numbers are given only for some
// arguments: a track between two sites exists only where the initial state
// gives its length. A drive that reads a missing length cannot be applied, so
// it is left out and the rest is planned; a goal that reads one is refused
// with the fluent named.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"
#include "parsers/problem_files.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/iterated_width_planner.hpp"
#include "plans/time_triggered_plan.hpp"
#include "support/dravo_test_support.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

using ProblemPtr = std::shared_ptr<model::ProblemInstanceImpl>;
using Solve = std::function<std::shared_ptr<Plan>(Environment&, const ProblemPtr&)>;

const std::string kDir = std::string(DRAVO_FIXTURES_DIR) + "/planning/undefined_track/";

std::shared_ptr<Plan> best_first(Environment& env, const ProblemPtr& problem,
                                 const char* heuristic) {
  env.configuration.set_value("didoror-heuristic", heuristic);
  return didoror::DIdororPlanner(env, problem, 0, nullptr).solve();
}

struct Planner {
  const char* name;
  Solve solve;
};

const std::vector<Planner> kPlanners = {
    {"didoror hff",
     [](Environment& env, const ProblemPtr& p) { return best_first(env, p, "hff"); }},
    {"didoror blind",
     [](Environment& env, const ProblemPtr& p) { return best_first(env, p, "blind"); }},
    {"iw", [](Environment& env, const ProblemPtr& p) { return iw::IWPlanner(env, p).solve(); }},
};

TEST(UndefinedNumbers, ActionsReadingMissingLengthsAreLeftOut) {
  for (const Planner& planner : kPlanners) {
    Environment env;
    auto problem = parse_pddl_files(env, kDir + "limit_domain.pddl", kDir + "problem.pddl");
    std::shared_ptr<Plan> plan = planner.solve(env, problem);
    ASSERT_NE(plan, nullptr) << planner.name;
    auto timed = std::make_shared<TimeTriggeredPlan>(plan);
    const ValidationResult verdict = TTValidator(env, problem).validate(timed);
    EXPECT_TRUE(verdict.valid) << planner.name << ": " << verdict.violation << "\n"
                               << text_of(*timed);
  }
}

TEST(UndefinedNumbers, AGoalReadingAMissingLengthIsRefused) {
  std::ifstream domain_file(kDir + "limit_domain.pddl");
  const std::string domain((std::istreambuf_iterator<char>(domain_file)), {});
  for (const Planner& planner : kPlanners) {
    Environment env;
    std::istringstream in(domain +
                          "(define (problem p) (:domain hops) (:objects r1 - rover s1 s3 - site)"
                          " (:init (rover-at r1 s1) (= (pace r1) 4) (= (track s1 s3) 2))"
                          " (:goal (and (surveyed s3) (> (track s3 s3) 0))))");
    auto problem = PddlParser(env).parse(in);
    const std::string error = error_text([&] { planner.solve(env, problem); });
    EXPECT_NE(error.find("track(s3, s3)"), std::string::npos) << planner.name << ": " << error;
  }
}

}  // namespace
}  // namespace dravo::testing
