// An ANML problem with quantifiers and nested applications goes through the
// best-first planner's chain; a plan over the ground output maps back to the
// caller's own action and parameters.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "compilers/consumer_chains.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"
#include "support/dravo_test_support.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

TEST(LiftingChain, GroundPlanMapsBackToTheCallersAction) {
  Environment env;
  auto problem = parse_anml_file(env, std::string(DRAVO_FIXTURES_DIR) + "/compilers/sweeping.anml");
  auto chain = model::best_first_planner_chain(problem, false);

  ASSERT_EQ(chain.transformers().size(), 3u);  // forall, free parameters, grounder
  auto ground = chain.problem();
  EXPECT_FALSE(ground->has_forall());
  EXPECT_TRUE(ground->is_ground(true));

  // The ground action for the robot at c2: sweep(r1) with the position, lifted
  // once at the start and once at the end, c2 both times.
  auto& ef = env.expression_factory;
  Node* r1 = ef.make_instance_reference(problem->instances_by_name.at("r1"));
  Node* c2 = ef.make_instance_reference(problem->instances_by_name.at("c2"));
  std::string name;
  for (const auto& [candidate, action] : ground->actions) {
    auto [instance, lifted, values] = chain.transformers().back()->map_back(nullptr, action, {});
    if (values == std::vector<Node*>{r1, c2, c2}) name = candidate;
  }
  ASSERT_FALSE(name.empty());

  std::istringstream text("0: " + name + "() [2]\n");
  auto plan = chain.map_back(TTPParser(env, ground).parse(text));
  EXPECT_EQ(text_of(*plan), "0: sweep(r1) [2]\n");
  const auto& step = std::static_pointer_cast<TimeTriggeredPlan>(plan)->steps.at(rational(0)).at(0);
  EXPECT_EQ(step->action, problem->actions.at("sweep"));
  EXPECT_EQ(step->parameters, std::vector<Node*>{r1});

  const ValidationResult verdict =
      TTValidator(env, problem).validate(std::static_pointer_cast<TimeTriggeredPlan>(plan));
  EXPECT_TRUE(verdict.valid) << verdict.violation;
}

}  // namespace
}  // namespace dravo::testing
