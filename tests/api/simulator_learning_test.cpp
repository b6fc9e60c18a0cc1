// The simulator's learning functions through the C interface: the learned
// heuristic set up by dravo_get_initial_state, and the training memory text.

#include <cmath>
#include <cstdlib>
#include <string>

#include "api_test_support.hpp"

namespace dravo::api::testing {
namespace {

class SimulatorLearningTest : public CInterfaceTest {
 protected:
  // P1 with the fluents part only (one value) and the given plan size bound.
  dravo_simulator simulator(int max_plan_size, int actions = 0) {
    const std::string path = std::string(DRAVO_FIXTURES_DIR) + "/simulation/p1.anml";
    dravo_problem problem = keep(dravo_parse_anml(env_, path.c_str()));
    EXPECT_EQ(dravo_problem_is_error(problem), 0) << message();
    return keep(
        dravo_new_simulator(env_, problem, max_plan_size, 1, actions, 0, 0, 0, 0, 0, 0, 0, 0, 4),
        dravo_simulator_destroy);
  }
  void use(const std::string& model, const char* heuristic) {
    const std::string path = model.empty() ? "" : std::string(NEURAL_MODELS_DIR) + "/" + model;
    ASSERT_EQ(dravo_env_set_string_option(env_, "rlftp-model", path.c_str()), 0);
    const char* names[] = {heuristic};
    ASSERT_EQ(dravo_env_set_vector_string_option(env_, "ftp-heuristic", names, 1), 0);
  }
  dravo_state state(dravo_state made) { return keep(made, dravo_state_destroy); }
  // The heuristic value after opening a, or NaN.
  double after_opening(dravo_simulator sim) {
    dravo_state first = state(dravo_get_initial_state(sim));
    if (dravo_state_is_error(first) == 1) return NAN;
    return dravo_get_heuristic_value(sim, state(dravo_do_step(sim, first, 0, 1)));
  }
  std::string memory(dravo_simulator sim, size_t expansions, size_t goals) {
    char* text = dravo_simulator_get_memory_from_a_ftp_run(sim, expansions, goals);
    if (text == nullptr) return "<null>";
    std::string copy = text;
    std::free(text);
    return copy;
  }
};

TEST_F(SimulatorLearningTest, LearnedHeuristicValues) {
  dravo_simulator sim = simulator(1200);
  use("dense_bias.json", "rlvalue");
  EXPECT_DOUBLE_EQ(after_opening(sim), 1.75);
  use("dense_zero.json", "rldistance");
  ASSERT_EQ(dravo_env_set_float_option(env_, "weight", 0.5f), 0);
  EXPECT_DOUBLE_EQ(after_opening(sim), 600.5);
  use("", "rldistance");
  EXPECT_DOUBLE_EQ(after_opening(sim), 1.0) << message();
}

TEST_F(SimulatorLearningTest, ModelFilesThatFail) {
  dravo_simulator sim = simulator(10);
  for (const char* name : {"no_such_model.json", "broken_off_by_2e-4.json"}) {
    use(name, "rlvalue");
    dravo_reset_error_message();
    EXPECT_EQ(dravo_state_is_error(state(dravo_get_initial_state(sim))), 1) << name;
    EXPECT_NE(message(), "<none>") << name;
    EXPECT_FALSE(message().empty()) << name;
  }
  EXPECT_NE(message().find("the model fails its"), std::string::npos) << message();
  // The memory's search sets up the heuristics too, and fails the same way.
  EXPECT_EQ(memory(sim, 0, 1), "<null>");
  EXPECT_NE(message(), "<none>");
}

TEST_F(SimulatorLearningTest, MemoryText) {
  dravo_simulator sim = simulator(10, 1);
  use("", "blind");
  EXPECT_EQ(memory(sim, 1, 10), "|");
  EXPECT_EQ(memory(sim, 10, 0), "|");
  // Before the goal, then its expanded ancestors; nothing else was expanded.
  EXPECT_EQ(memory(sim, 0, 1),
            "[1,1,0];1:[1,0,0];0:[1,1,1];\n"
            "[0,1,1];0:[1,1,0];\n"
            "[0,1,0];0:[0,1,1];\n"
            "|");
  dravo_simulator broken{};
  EXPECT_EQ(memory(broken, 0, 1), "<null>");
}

}  // namespace
}  // namespace dravo::api::testing
