// The planner base: plans come back through the transformers, last first.

#include "classical_test_support.hpp"

#include "planners/classical/planner.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

// Applies journal transformers of the given names and "finds" the given plan.
class FixedPlanner : public Planner {
 public:
  // Builds one journaling transformer per step name, in order, and hands the chain to the base;
  // the journal is captured by reference, so it must outlive the planner.
  FixedPlanner(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
               const std::vector<std::string>& steps, std::vector<std::string>& journal,
               std::shared_ptr<Plan> found)
      : Planner(env, problem), found(std::move(found)) {
    model::TransformerChain chain(problem);
    for (const auto& step : steps) {
      // The applicability test always returns true, so every named step is applied and none is
      // skipped.
      chain.apply({step, [](const model::ProblemInstanceImpl&) { return true; },
                   [&journal, step](const std::shared_ptr<model::ProblemInstanceImpl>& p) {
                     return std::make_shared<JournalTransformer>(p, step, journal);
                   }});
    }
    compile(std::move(chain));
  }
  std::string name() const override { return "fixed"; }
  // Passes the fixed plan to the base's map_back, so each call maps it through the compiled
  // transformers.
  std::shared_ptr<Plan> solve() override { return map_back(found); }

 private:
  std::shared_ptr<Plan> found;
};

TEST_F(ClassicalTest, PlansMapBackFromTheLastTransformerToTheFirst) {
  auto caller = task();
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  std::vector<std::string> journal;

  // With no steps, problem() is the caller's own instance and the plan comes back unchanged.
  FixedPlanner bare(env, caller, {}, journal, plan);
  EXPECT_EQ(bare.problem(), caller);
  EXPECT_TRUE(bare.transformers().empty());
  EXPECT_EQ(bare.solve(), plan);

  FixedPlanner chained(env, caller, {"first", "second", "third"}, journal, plan);
  EXPECT_EQ(chained.transformers().size(), 3u);
  EXPECT_EQ(chained.solve(), plan);
  // Computing runs in step order while mapping back runs last to first, so three steps leave six
  // entries.
  EXPECT_EQ(journal, (std::vector<std::string>{"compute first", "compute second", "compute third",
                                               "back third", "back second", "back first"}));

  // Cleared so the next check sees only the entries of the planner built below.
  journal.clear();
  // A null plan comes back null with no transformer mapping it, so only the compute entries
  // appear.
  FixedPlanner none(env, caller, {"first", "second"}, journal, nullptr);
  EXPECT_EQ(none.solve(), nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"compute first", "compute second"}));
}

}  // namespace
}  // namespace dravo::testing
