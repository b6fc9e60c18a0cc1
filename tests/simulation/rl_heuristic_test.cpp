// The learned heuristic: the mapping of the model's output, and which
// heuristics the simulator sets up from the options.

#include <cmath>

#include "neural/model.hpp"
#include "simulation/rl_heuristic.hpp"
#include "simulation/simulator_test_support.hpp"

namespace dravo::testing {
namespace {

using tp::RLHeuristic;

std::string model_file(const char* name) {
  return std::string(NEURAL_MODELS_DIR) + "/" + name;
}

// m = 1200 and the discount is 0.99. In distance mode v = 0.99^3 maps to 3 steps and its negative
// to 2m - 3; 0 gives m, 1 and 7 give 0, -1 and -5 give 2m, ±1e-30 also give m, and NaN gives 0.
// Each value-mode case equals 2 - v.
TEST(RLHeuristicOutput, Mapping) {
  struct Case {
    float v;
    bool value_mode;
    double h;
  };
  const double m = 1200;
  const float three_steps = static_cast<float>(std::pow(0.99, 3));
  for (const Case& c :
       {Case{0.0f, false, m}, Case{1.0f, false, 0}, Case{7.0f, false, 0}, Case{-1.0f, false, 2 * m},
        Case{-5.0f, false, 2 * m}, Case{1e-30f, false, m}, Case{-1e-30f, false, m},
        Case{three_steps, false, 3}, Case{-three_steps, false, 2 * m - 3}, Case{NAN, false, 0},
        Case{0.25f, true, 1.75}, Case{2.0f, true, 0}, Case{3.0f, true, -1}}) {
    EXPECT_NEAR(RLHeuristic::map_output(c.v, c.value_mode, m, 0.99), c.h, 1e-4)
        << c.v << (c.value_mode ? " value" : " distance");
  }
}

// Exposes the planner's heuristic list.
class ProbedSimulator : public RLSimulator {
 public:
  using RLSimulator::RLSimulator;
  // heuristics is protected in RLSimulator; this accessor opens it to the tests.
  const std::vector<std::shared_ptr<Heuristic>>& list() const { return heuristics; }
};

class LearnedHeuristicTest : public SimulatorTest {
 protected:
  // P1 with the fluents part only, so the model reads one value.
  std::shared_ptr<ProbedSimulator> probed(std::size_t max_plan_size = 10) {
    return std::make_shared<ProbedSimulator>(env, p1(), max_plan_size, true, false, false, false,
                                             false, false, false, false, false, false, 4);
  }
  // The simulator reads these keys when it sets up its heuristics, which initial_state and
  // initialize_heuristic both do.
  void use(const std::string& model, std::vector<std::string> names) {
    env.configuration.set_value("rlftp-model", model);
    env.configuration.set_value("ftp-heuristic", names);
  }
  // f of the state after opening a (g = 1).
  double f_after_opening(ProbedSimulator& sim) {
    auto first = sim.initial_state();
    auto opened = sim.step(first, 0, true);
    EXPECT_NE(opened, nullptr);
    return opened ? opened->f(0) : NAN;
  }
};

TEST_F(LearnedHeuristicTest, ValueAndDistanceModes) {
  // A max plan size of 1200 matches the m that a distance output of 0 maps to below.
  auto sim = probed(1200);
  use(model_file("dense_bias.json"), {"rlvalue"});
  EXPECT_DOUBLE_EQ(f_after_opening(*sim), 1.75) << "weight 1: h alone";

  use(model_file("dense_zero.json"), {"rldistance"});
  env.configuration.set_value("weight", 0.5);
  // The weight set here stays in the configuration for the rest of the test.
  EXPECT_DOUBLE_EQ(f_after_opening(*sim), 600.5) << "0.5 * 1 + 0.5 * 1200";

  use(model_file("dense_bias.json"), {"rldistance", "rlvalue"});
  sim->initialize_heuristic();
  ASSERT_EQ(sim->list().size(), 1u);
  // With both modes named, one learned heuristic remains, at weight 1 even though the configured
  // weight is still 0.5.
  EXPECT_DOUBLE_EQ(sim->list()[0]->weight(), 1.0) << "value mode wins";

  // The learned heuristic comes after the planner's own.
  use(model_file("dense_bias.json"), {"rldistance", "blind", "hadd"});
  sim->initialize_heuristic();
  ASSERT_EQ(sim->list().size(), 3u);
  // "blind" shows as a null entry at the front; the learned heuristic comes last and takes the
  // configured 0.5.
  EXPECT_EQ(sim->list()[0], nullptr);
  EXPECT_NE(dynamic_cast<tp::RLHeuristic*>(sim->list()[2].get()), nullptr);
  EXPECT_DOUBLE_EQ(sim->list()[2]->weight(), 0.5);
}

TEST_F(LearnedHeuristicTest, NoModelNoLearnedHeuristic) {
  auto sim = probed();
  // An empty model path turns the learned names off, which leaves f = g.
  use("", {"rldistance"});
  EXPECT_DOUBLE_EQ(f_after_opening(*sim), 1.0) << "f = g without heuristics";
  EXPECT_TRUE(sim->list().empty());
  use(model_file("dense_bias.json"), {"blind"});
  sim->initialize_heuristic();
  // Only the entry for blind is left.
  EXPECT_EQ(sim->list().size(), 1u);
}

TEST_F(LearnedHeuristicTest, BadModelFilesAreRefused) {
  auto sim = probed();
  for (const char* name :
       {"no_such_model.json", "broken_off_by_2e-4.json", "broken_truncated.json"}) {
    use(model_file(name), {"rlvalue"});
    // A missing or broken model file is reported when the heuristics are set up for the first
    // state, not later.
    EXPECT_THROW(sim->initial_state(), neural::ModelError) << name;
  }
  // A model for another state size fails when it scores a state.
  auto wider = std::make_shared<ProbedSimulator>(env, p1(), 10, true, true, false, false, false,
                                                 false, false, false, false, false, 4);
  // The wider simulator's state has a different size from the one the model reads; the file loads,
  // and the error comes at the first scored step.
  use(model_file("dense_bias.json"), {"rlvalue"});
  auto first = wider->initial_state();
  EXPECT_THROW(wider->step(first, 0, true), neural::ModelError);
}

}  // namespace
}  // namespace dravo::testing
