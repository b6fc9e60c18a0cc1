// The test checker of plans judges separation as PDDL 2.1 does: a step's own
// start and end interfere only where they meet, at duration 0, and two
// happenings that both add (or both delete) one atom agree.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "parsers/pddl_parser.hpp"
#include "plan_checker.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

// `a` lasts what the plan says; START and END are its effects on (p).
const char* const kDomain = R"(
(define (domain own) (:requirements :durative-actions)
  (:predicates (p) (q))
  (:durative-action a :parameters () :duration (>= ?duration 0) :condition (and)
    :effect (and START END (at end (q))))
  (:durative-action b :parameters () :duration (= ?duration 1) :condition (and)
    :effect (at start (q))))
(define (problem own1) (:domain own) (:init) (:goal (q)))
)";

std::string domain_with(const std::string& start, const std::string& end) {
  std::string text = kDomain;
  text.replace(text.find("START"), 5, start);
  text.replace(text.find("END"), 3, end);
  return text;
}

struct Step {
  const char* action;  // as the reader names PDDL's actions
  int start;
  int duration;
};

struct Case {
  const char* what;
  std::string domain;
  std::vector<Step> steps;
  bool separated;
};

TEST(PlanChecker, KeepsPddlSeparation) {
  const std::string flips = domain_with("(at start (not (p)))", "(at end (p))");
  const std::string adds = domain_with("(at start (p))", "(at end (p))");
  const std::vector<Case> cases = {
      {"own start and end interfering at one instant", flips, {{"action_a", 0, 0}}, false},
      {"own start and end interfering apart", flips, {{"action_a", 0, 1}}, true},
      {"own start and end agreeing at one instant", adds, {{"action_a", 0, 0}}, true},
      {"two steps adding (q) at one instant", adds, {{"action_a", 0, 1}, {"action_b", 1, 1}}, true},
  };
  for (const Case& c : cases) {
    Environment env;
    std::istringstream in(c.domain);
    auto problem = PddlParser(env).parse(in);
    TimeTriggeredPlan plan(env);
    for (const Step& step : c.steps) {
      plan.add_step(std::make_shared<TimeTriggeredStep>(
          rational(step.start), problem->actions.at(step.action), std::vector<Node*>{},
          rational(step.duration), nullptr, nullptr));
    }
    const std::string fault = PlanChecker(env, *problem, rational(1, 100)).check(plan);
    if (c.separated) {
      EXPECT_EQ(fault, "") << c.what;
    } else {
      EXPECT_NE(fault.find("interfering happenings"), std::string::npos) << c.what << ": " << fault;
    }
  }
}

}  // namespace
}  // namespace dravo::testing
