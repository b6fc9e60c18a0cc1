// Chains of transformers: conditions, order of application, mapping plans
// through a chain, and the chains of the consumers.

#include "compilers/transformer_chain.hpp"
#include "compilers/consumer_chains.hpp"
#include "compilers/grounder.hpp"
#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

using model::ChainStep;
using model::TransformerChain;

// Fixture built on RobotsTest. Each step's condition returns a fixed answer, and its factory makes
// a JournalTransformer that records calls into journal. The factory captures this, so the fixture
// must outlive any chain it builds.
class TransformerChainTest : public RobotsTest {
 protected:
  ChainStep step(const std::string& name, bool applies) {
    return {name, [applies](const model::ProblemInstanceImpl&) { return applies; },
            [this, name](const ProblemPtr& problem) -> model::TransformerPtr {
              return std::make_shared<JournalTransformer>(problem, name, journal);
            }};
  }
  std::vector<std::string> journal;
};

// apply returns whether the step's condition held, and a skipped step adds no transformer. The
// journal shows that computation happens at apply, map_back runs the last-applied transformer
// first, and map_forward runs them in the order they were applied.
TEST_F(TransformerChainTest, StepsApplyUnderTheirConditionAndPlansMapInReverse) {
  auto input = problem({}, {at}, {}, {});
  TransformerChain chain(input);
  EXPECT_TRUE(chain.apply(step("first", true)));
  EXPECT_FALSE(chain.apply(step("skipped", false)));
  EXPECT_TRUE(chain.apply(step("second", true)));
  EXPECT_EQ(chain.transformers().size(), 2u);
  EXPECT_EQ(chain.problem(), input);

  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  EXPECT_EQ(chain.map_back(plan), plan);
  EXPECT_EQ(chain.map_forward(plan), plan);
  EXPECT_EQ(journal, (std::vector<std::string>{"compute first", "compute second", "back second",
                                               "back first", "forward first", "forward second"}));
}

TEST_F(TransformerChainTest, AnEmptyChainReturnsThePlanItself) {
  TransformerChain chain(problem({}, {at}, {}, {}));
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  EXPECT_EQ(chain.map_back(plan), plan);
  EXPECT_EQ(chain.map_forward(plan), plan);
}

// A non-flat type makes grounding fail. The second attempt raises the same error, so the first
// failure leaves nothing behind to return.
TEST_F(TransformerChainTest, AFailedComputationLeavesNoResult) {
  auto nested = mf.make_user_type("nested");
  nested->add_action(mf.make_action("inner", {}, false, {}, {}, {}));
  types.push_back(nested);
  model::Grounder grounder(problem({}, {at}, {}, {}), false, true);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(error_text([&] { grounder.get_problem(); }),
              "InternalError: The grounding phase can be only applied to flattened models!");
  }
}

// The iterated-width chain adds one grounding transformer. is_ground(true) holds afterwards and
// is_ground(false) does not.
TEST_F(TransformerChainTest, ConsumersGroundWhatTheirChainsAskFor) {
  objects = {r1, l1, l2};
  auto input = problem({move_action()}, {at}, {}, {});

  auto iterated_width = model::iterated_width_planner_chain(input);
  ASSERT_EQ(iterated_width.transformers().size(), 1u);
  EXPECT_TRUE(iterated_width.problem()->is_ground(true));
  EXPECT_FALSE(iterated_width.problem()->is_ground(false));  // at keeps its parameters

  // Without sets the SMT planner, the validator and the PDDL printer do not ground.
  for (const auto& chain : {model::smt_planner_chain(input), model::validator_chain(input),
                            model::pddl_printer_chain(input)}) {
    EXPECT_TRUE(chain.transformers().empty());
    EXPECT_EQ(chain.problem(), input);
  }

  // The LTL encoder grounds fluents as well, even when no action has parameters.
  auto ltl = model::ltl_encoder_chain(problem({}, {at}, {}, {}));
  ASSERT_EQ(ltl.transformers().size(), 1u);
  EXPECT_TRUE(ltl.problem()->is_ground(false));
}

TEST_F(TransformerChainTest, PlansOfAGroundProblemMapBackThroughTheChain) {
  objects = {r1, l1, l2};
  auto chain = model::iterated_width_planner_chain(problem({move_action()}, {at}, {}, {}));
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  plan->add_step(std::make_shared<TimeTriggeredStep>(
      rational(0), chain.problem()->actions.at("move_1"), std::vector<Node*>{}, nullptr, nullptr));
  auto back = std::dynamic_pointer_cast<TimeTriggeredPlan>(chain.map_back(plan));
  ASSERT_TRUE(back);
  const auto& step = back->steps.at(rational(0)).front();
  EXPECT_EQ(step->action->name(), "move");
  EXPECT_EQ(step->parameters, (std::vector<Node*>{ref(r1), ref(l1), ref(l2)}));
}

TEST_F(TransformerChainTest, RefusalsOfTheConsumers) {
  auto nested = mf.make_user_type("nested");
  nested->add_fluent(mf.make_fluent("inner", mf.make_boolean_type(), {}, {}));
  types.push_back(nested);
  auto not_flat = problem({}, {at}, {}, {});
  // Asking for a custom heuristic on a non-flat problem is refused by both chains.
  EXPECT_EQ(error_text([&] { model::temporal_planner_chain(not_flat, true); }),
            "InternalError: Custom heuristic is not supported in non-flat problems!");
  EXPECT_EQ(error_text([&] { model::best_first_planner_chain(not_flat, true); }),
            "InternalError: Custom heuristic is not supported in non-flat problems!");
  // Removes the non-flat type again, so the following refusals come from processes and continuous
  // change alone.
  types.pop_back();

  auto process = mf.make_action("flow", {}, true, {}, {}, {});
  EXPECT_EQ(
      error_text([&] { model::iterated_width_planner_chain(problem({process}, {at}, {}, {})); }),
      "InternalError: Processes are not supported!");
  auto clock = mf.make_fluent("clock", mf.make_rational_type(), {}, {});
  // Assigning the time anchor to a fluent is a continuous change.
  Node* continuous = ef.make_assign(ef.make_fluent_reference(clock, {}), ef.make_time_anchor());
  auto tick = mf.make_action("tick", {}, false, {}, {continuous}, {});
  // A process is also present, yet the SMT chain reports the continuous change.
  EXPECT_EQ(error_text([&] {
              model::smt_planner_chain(problem({tick, process}, {clock}, {}, {}));
            }),
            "InternalError: Continuous change is not supported!");
}

}  // namespace
}  // namespace dravo::testing
