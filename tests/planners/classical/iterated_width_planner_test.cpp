// Iterated width on a problem with parameters and a universal quantifier:
// compiled once, widened until the novelty test lets the plan through, and
// mapped back to the caller's own actions.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "compilers/forall_compiler.hpp"
#include "compilers/grounder.hpp"
#include "core/environment.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/iterated_width_planner.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"
#include "support/dravo_test_support.hpp"
#include "support/scratch_folder.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

std::vector<std::string> started_widths(const std::string& log) {
  std::vector<std::string> widths;
  std::regex line(R"(Start IW\((\d+)\))");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
       ++it) {
    widths.push_back((*it)[1]);
  }
  return widths;
}

TEST(IteratedWidth, QuantifiedProblemIsCompiledOnceAndPlannedInTheCallersTerms) {
  Environment env;
  auto problem =
      parse_anml_file(env, std::string(DRAVO_FIXTURES_DIR) + "/planning/lamps_forall.anml");
  iw::IWPlanner planner(env, problem);

  // The quantifier compiler and the grounder ran in the constructor, once.
  const auto& applied = planner.transformers();
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_NE(std::dynamic_pointer_cast<model::ForallCompiler>(applied[0]), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<model::Grounder>(applied[1]), nullptr);
  EXPECT_FALSE(planner.problem()->has_forall());
  EXPECT_TRUE(planner.problem()->is_ground(true));
  // So a width's planner over the compiled problem runs neither again.
  {
    didoror::DIdororPlanner inner(env, planner.problem(), 1, nullptr);
    for (const auto& transformer : inner.transformers()) {
      EXPECT_EQ(std::dynamic_pointer_cast<model::ForallCompiler>(transformer), nullptr);
      EXPECT_EQ(std::dynamic_pointer_cast<model::Grounder>(transformer), nullptr);
    }
  }

  std::shared_ptr<Plan> plan;
  LogCapture log(3);
  plan = planner.solve();
  // Width 1 cannot reach "both lamps lit": the second lamp's value was seen
  // alone already.
  EXPECT_EQ(started_widths(log.text()), (std::vector<std::string>{"1", "2"}));
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(text_of(*plan),
            "Steps to execute:\n"
            " 1) switch_on(l1) with duration 1\n"
            " 2) switch_on(l2) with duration 1\n"
            " 3) close(yard) with duration 3\n"
            "Subject to:\n 2 > 1\n 3 > 2\n");
  auto pot = std::dynamic_pointer_cast<POTPlan>(plan);
  ASSERT_NE(pot, nullptr);
  for (const auto& step : pot->get_steps()) {
    EXPECT_NE(problem->actions.count(step->action->name()), 0u);
    EXPECT_EQ(step->action, problem->actions.at(step->action->name()));
  }
  const ValidationResult verdict =
      TTValidator(env, problem).validate(std::make_shared<TimeTriggeredPlan>(plan));
  EXPECT_TRUE(verdict.valid) << verdict.violation;
}

// A corridor of cells joined by a static link relation: the closed world
// makes one fact per pair of cells (22,500 here), none of which an action
// changes. Novelty tuples over all of them would number hundreds of millions
// at width 2 for the initial state alone; the search must not build them.
TEST(IteratedWidth, StaticFactsDoNotMultiplyTheNoveltyTuples) {
  const int cells = 150;
  const ScratchFolder dir;
  {
    std::ofstream domain(dir / "domain.pddl");
    domain << "(define (domain corridor)\n (:requirements :typing :durative-actions)\n"
              " (:types cell)\n (:predicates (link ?a ?b - cell) (robot ?c - cell)"
              " (seen ?c - cell))\n"
              " (:durative-action walk :parameters (?from ?to - cell)\n"
              "  :duration (= ?duration 1)\n"
              "  :condition (and (at start (robot ?from)) (over all (link ?from ?to)))\n"
              "  :effect (and (at start (not (robot ?from))) (at end (robot ?to))"
              " (at end (seen ?to)))))\n";
    std::ofstream instance(dir / "instance.pddl");
    instance << "(define (problem walk-far) (:domain corridor)\n (:objects";
    for (int i = 0; i < cells; ++i) instance << " c" << i;
    instance << " - cell)\n (:init (robot c0)";
    for (int i = 0; i + 1 < cells; ++i) {
      instance << " (link c" << i << " c" << i + 1 << ") (link c" << i + 1 << " c" << i << ")";
    }
    instance << ")\n (:goal (and (seen c2) (robot c0))))\n";
  }
  Environment env;
  auto problem =
      parse_pddl_files(env, (dir / "domain.pddl").string(), (dir / "instance.pddl").string());
  iw::IWPlanner planner(env, problem);
  LogCapture log(3);
  std::shared_ptr<Plan> plan = planner.solve();
  // Back to the start through cells seen already: width 1 prunes the way.
  EXPECT_EQ(started_widths(log.text()), (std::vector<std::string>{"1", "2"}));
  ASSERT_NE(plan, nullptr);
  const ValidationResult verdict =
      TTValidator(env, problem).validate(std::make_shared<TimeTriggeredPlan>(plan));
  EXPECT_TRUE(verdict.valid) << verdict.violation;
}

}  // namespace
}  // namespace dravo::testing
