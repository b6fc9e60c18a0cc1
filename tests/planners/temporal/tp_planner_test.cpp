// The temporal planner base: its compiler chain and refusals, the scores it
// gives states, and the retry of a weak-equality search.

#include "planners/temporal/tp_planner.hpp"

#include "compilers/compilers_test_support.hpp"
#include "compilers/empty_conditions_compiler.hpp"
#include "compilers/partial_order_compiler.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "planners/temporal/values_only_state.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

// Gives a fixed value and counts its calls.
class FixedHeuristic : public Heuristic {
 public:
  // Returns value for any state and reports weight w.
  FixedHeuristic(Environment& env, double value, double w) : Heuristic(env), value(value), w(w) {}
  double operator()(const dravo::SearchState&) override {
    // Counted so a test can tell whether a later heuristic was ever asked.
    ++calls;
    return value;
  }
  double weight() const override { return w; }
  double value, w;
  int calls = 0;
};

// Searches by script: each call of _solve takes the next answer.
class ScriptedPlanner : public tp::TpPlanner {
 public:
  using TpPlanner::TpPlanner;
  std::string name() const override { return "scripted"; }
  using TpPlanner::heuristics;
  using TpPlanner::initialize_heuristic;
  // The flag of each _solve call, in call order.
  std::vector<bool> weak_calls;
  // Consumed from the front, one per _solve call, so it must hold at least as many entries as
  // calls.
  std::vector<std::shared_ptr<Plan>> answers;

 protected:
  std::shared_ptr<Plan> _solve(bool weak_equality) override {
    weak_calls.push_back(weak_equality);
    auto answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  // No state is ever built. Tests here make their own states.
  tp::SearchState* _initial_state() override { return nullptr; }
};

class TpPlannerTest : public CompilerTest {
 protected:
  // A blind heuristic is set before any planner in these tests is built.
  TpPlannerTest() { env.configuration.set_value("ftp-heuristic", StringList{"blind"}); }
  using StringList = std::vector<std::string>;
  // One action with one at_start statement on the Boolean fluent p, and nothing else.
  ProblemPtr flat() {
    auto go = mf.make_action("go", {}, false, {}, {at_start(p)}, {});
    return problem({go}, {p_fluent}, {}, {});
  }
  std::shared_ptr<model::FluentImpl> p_fluent = mf.make_fluent("p", mf.make_boolean_type(), {}, {});
  Node* p = ef.make_fluent_reference(p_fluent, {});
};

TEST_F(TpPlannerTest, AFlatGroundProblemGoesThroughTheLastThreeLinks) {
  ScriptedPlanner planner(env, flat(), {});
  std::vector<std::string> kinds;
  // typeid of each transformer collects names, but only their count is checked. The casts below
  // pin the kinds of the second and third links.
  for (const auto& t : planner.transformers()) kinds.push_back(typeid(*t).name());
  ASSERT_EQ(kinds.size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<model::EmptyConditionsCompiler>(planner.transformers()[1]));
  EXPECT_TRUE(std::dynamic_pointer_cast<model::PartialOrderCompiler>(planner.transformers()[2]));
}

TEST_F(TpPlannerTest, Refusals) {
  auto custom = [](const dravo::SearchState*, const FluentIndex&) { return 0.0; };
  auto nested = mf.make_user_type("nested");
  nested->add_fluent(mf.make_fluent("inner", mf.make_boolean_type(), {}, {}));
  types.push_back(nested);
  auto structured = problem({}, {}, {}, {});
  // Cleared right away so the later problems in this test are flat again.
  types.clear();
  EXPECT_EQ(error_text([&] { ScriptedPlanner(env, structured, custom); }),
            "InternalError: Custom heuristic is not supported in non-flat problems!");

  // With the flag set to true, this action is refused as a process.
  auto process = mf.make_action("flow", {}, true, {}, {at_start(p)}, {});
  EXPECT_EQ(error_text([&] { ScriptedPlanner(env, problem({process}, {p_fluent}, {}, {}), {}); }),
            "InternalError: Processes are not supported!");

  auto counter = mf.make_fluent("n", mf.make_integer_type(), {}, {});
  Node* n = ef.make_fluent_reference(counter, {});
  auto grow = mf.make_action("grow", {}, false, {}, {at_start(ef.make_increase(n, number(1)))}, {});
  EXPECT_EQ(error_text([&] { ScriptedPlanner(env, problem({grow}, {counter}, {}, {}), {}); }),
            "InternalError: Increase and decrease effects are not supported!");
}

TEST_F(TpPlannerTest, ScoresWeighGAgainstH) {
  ScriptedPlanner planner(env, flat(), {});
  auto score = [&](double h, double w) {
    auto heuristic = std::make_shared<FixedHeuristic>(env, h, w);
    // The null second entry leaves score 1 at g alone. With g = 4, h = 10 and weight 1 the scores
    // are (10, 4); with weight 0 they are (4, 4).
    planner.heuristics = {heuristic, nullptr};
    // No values and, as f(0) and f(1) are read back, two scores.
    auto* state = new ValuesOnly(0, 2);
    state->set_g(4);
    EXPECT_TRUE(planner.set_heuristics(state));
    std::pair<double, double> f{state->f(0), state->f(1)};
    delete state;
    return f;
  };
  EXPECT_EQ(score(10, 1), std::make_pair(10.0, 4.0));
  EXPECT_EQ(score(10, 0), std::make_pair(4.0, 4.0));
  // Just below -1 is not a dead end: the score is h itself.
  EXPECT_EQ(score(-1.0000001, 1), std::make_pair(-1.0000001, 4.0));

  // A dead end stops before the next heuristic is asked; the state stays
  // the caller's.
  auto dead = std::make_shared<FixedHeuristic>(env, -1, 0.5);
  auto next = std::make_shared<FixedHeuristic>(env, 3, 0.5);
  planner.heuristics = {dead, next};
  ValuesOnly refused(0, 2);
  // The first heuristic returns -1, so set_heuristics reports false.
  EXPECT_FALSE(planner.set_heuristics(&refused));
  EXPECT_EQ(next->calls, 0);

  planner.heuristics.clear();
  ValuesOnly plain(0, 1);
  plain.set_g(7);
  // With no heuristics, the only score f(0) equals g, which is 7.
  EXPECT_TRUE(planner.set_heuristics(&plain));
  EXPECT_EQ(plain.f(0), 7.0);
}

TEST_F(TpPlannerTest, AFailedWeakSearchIsRetriedOnce) {
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  ScriptedPlanner planner(env, flat(), {});
  // The weak search returns null, so a second search runs without weak equality and its plan is
  // returned.
  planner.answers = {nullptr, plan};
  env.configuration.set_value("weak-equality", true);
  LogCapture log(3);
  EXPECT_EQ(planner.solve(), plan);
  EXPECT_EQ(planner.weak_calls, (std::vector<bool>{true, false}));
  EXPECT_NE(log.text().find("Weak Equality detected unsolvability. Resorting to tree-search!"),
            std::string::npos);
}

}  // namespace
}  // namespace dravo::testing
