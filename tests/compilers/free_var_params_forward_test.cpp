// A caller's plan carried forward through the temporal planner's chain: the
// free-variable parameter compiler gives each step the values of the
// applications it lifted, read in the state when the step starts.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "compilers/consumer_chains.hpp"
#include "compilers/free_var_params_compiler.hpp"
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

class FreeVarParamsForward : public ::testing::Test {
 protected:
  Node* object(const std::string& name) {
    return env.expression_factory.make_instance_reference(problem->instances_by_name.at(name));
  }

  std::shared_ptr<TimeTriggeredPlan> plan(const std::string& text) {
    std::istringstream in(text);
    return std::static_pointer_cast<TimeTriggeredPlan>(TTPParser(env, problem).parse(in));
  }

  // The plan mapped through the chain; `lifted` gets it as the free-variable
  // parameter compiler made it.
  std::shared_ptr<TimeTriggeredPlan> forward(std::shared_ptr<TimeTriggeredPlan> mapped,
                                             std::shared_ptr<TimeTriggeredPlan>& lifted) {
    for (const auto& transformer : chain.transformers()) {
      mapped = transformer->map_forward(mapped);
      if (std::dynamic_pointer_cast<model::FreeVarParamsCompiler>(transformer)) lifted = mapped;
    }
    return mapped;
  }

  Environment env;
  std::shared_ptr<model::ProblemInstanceImpl> problem =
      parse_anml_file(env, std::string(DRAVO_FIXTURES_DIR) + "/compilers/ring.anml");
  model::TransformerChain chain = model::temporal_planner_chain(problem, false);
};

TEST_F(FreeVarParamsForward, StepsGetTheLiftedValuesOfTheirStartState) {
  // The second move starts after the first one's end: it reads r1 at c2.
  auto caller = plan("0: move(r1) [1]\n2: move(r1) [1]\n");
  ASSERT_TRUE(TTValidator(env, problem).validate(caller).valid);

  std::shared_ptr<TimeTriggeredPlan> lifted;
  auto mapped = forward(caller, lifted);
  ASSERT_TRUE(lifted);

  // move(r, _p0, _p1, _p2): next(pos(r)) at the start (the outer application
  // first), pos(r) at the start and at the end.
  const auto& action = lifted->steps.at(rational(0)).at(0)->action;
  ASSERT_EQ(action->parameters().size(), 4u);
  const struct {
    rational start;
    std::vector<Node*> values;
  } expected[] = {{rational(0), {object("r1"), object("c2"), object("c1"), object("c1")}},
                  {rational(2), {object("r1"), object("c3"), object("c2"), object("c2")}}};
  for (const auto& step : expected) {
    const auto& got = lifted->steps.at(step.start);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->action, action);
    EXPECT_EQ(got[0]->parameters, step.values) << "step at " << step.start;
    EXPECT_TRUE(got[0]->has_duration);
    EXPECT_EQ(got[0]->duration, rational(1));
  }

  // The plan over the compiled problem is valid there, and maps back to the caller's.
  const ValidationResult verdict = TTValidator(env, chain.problem()).validate(mapped);
  EXPECT_TRUE(verdict.valid) << verdict.violation;
  EXPECT_EQ(text_of(*chain.map_back(mapped)), text_of(*caller));
}

TEST_F(FreeVarParamsForward, AValueNotFoundNamesTheStep) {
  // The third move would go to the cell after c3, which has none.
  auto caller = plan("0: move(r1) [1]\n2: move(r1) [1]\n4: move(r1) [1]\n");
  EXPECT_EQ(error_text([&] { chain.map_forward(caller); }),
            "InternalError: No value for _p0 (next(pos(r))) of the step of move at time 4");
}

}  // namespace
}  // namespace dravo::testing
