// Training memory: its text, plan replay (from a hand-made plan and from an
// SMT run) and the memory of a best-first search. Every plan replayed here is
// validated on the caller's problem first.

#include <sstream>

#include "core/log.hpp"
#include "simulation/simulator_test_support.hpp"

namespace dravo::testing {
namespace {

using tp::ftp::EventInstance;
using tp::ftp::MemoryEntry;
using tp::ftp::SimState;
using tp::ftp::TrainingMemory;

class TrainingMemoryTest : public SimulatorTest {
 protected:
  TrainingMemoryTest() { parts.fluents = parts.actions = true; }

  static std::string text(const TrainingMemory& memory) {
    std::ostringstream out;
    RLSimulator::dump_memory(out, memory);
    return out.str();
  }

  std::shared_ptr<TimeTriggeredPlan> plan_of(
      const std::vector<std::tuple<long, ActionPtr, long>>& steps, const ProblemPtr& p) {
    auto plan = std::make_shared<TimeTriggeredPlan>(env);
    for (const auto& [start, action, duration] : steps) {
      plan->add_step(std::make_shared<TimeTriggeredStep>(
          rational(static_cast<int>(start)), action, std::vector<Node*>{},
          rational(static_cast<int>(duration)), nullptr, nullptr));
    }
    auto verdict = TTValidator(env, p).validate(plan);
    EXPECT_TRUE(verdict.valid) << verdict.violation;
    return plan;
  }

  // With the fluents and actions parts only, the todo lists of a state are the
  // non-zero pending counts after its `fluents` values.
  static std::size_t todo_lists(const std::vector<float>& vector, std::size_t fluents) {
    std::size_t lists = 0;
    for (std::size_t i = fluents; i < vector.size(); ++i) lists += vector[i] > 0 ? 1 : 0;
    return lists;
  }

  static std::vector<tp::EventKind> kinds_of(const SimState& state) {
    std::vector<tp::EventKind> kinds;
    for (auto node = state.path; node; node = node->parent()) {
      kinds.insert(kinds.begin(), node->event_instance().first->kind());
    }
    return kinds;
  }

  bool simultaneity() { return env.configuration.get_boolean_value("simultaneity"); }

  Parts parts;
};

TEST_F(TrainingMemoryTest, Text) {
  TrainingMemory memory{
      {{0, 1, 0.5f}, {{1.0, {1, 1, 0.5f}}, {0.0, {0, 0, 0.5f}}, {-1.0, {}}}},
      {{}, {}},
      {{1.0f / 3, 1234567.0f, -2.5e-7f}, {{0.0, {12.0f}}}},
  };
  EXPECT_EQ(text(memory),
            "[0,1,0.5];1:[1,1,0.5];0:[0,0,0.5];-1:None;\n"
            "[];\n"
            "[0.333333,1.23457e+06,-2.5e-07];0:[12];\n");
  EXPECT_EQ(text({}), "");
}

TEST_F(TrainingMemoryTest, ReplayOfAPlanRecordsEveryStateWithAllSuccessors) {
  auto p = p1();
  auto sim = simulator(p, parts);
  SimState* goal = sim->goal_state(plan_of({{0, a, 5}}, p));
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(kinds_of(*goal),
            (std::vector<tp::EventKind>{tp::START_ACTION, tp::EFFECT, tp::CONDITION}));
  env.configuration.set_value("simultaneity", false);
  // Open a; apply its end effect; satisfy the goal. Each line: the state, then
  // the goal list's successor (if any), a's list's, and the one opening a.
  EXPECT_EQ(text(sim->get_memory({goal})),
            "[0,1,0];-1:None;0:[0,1,1];\n"
            "[0,1,1];-1:None;0:[1,1,0];-1:None;\n"
            "[1,1,0];1:[1,0,0];0:[1,1,1];\n");
  EXPECT_TRUE(simultaneity());
}

// Conditions at the start are not on the path, a condition over the closed
// action is there once (by its closing event), one at the end is; within a
// time, starts come before conditions and conditions before effects. A
// condition over the open interval is opened just after the start's effects,
// as the planner applies it, and closed at the end.
TEST_F(TrainingMemoryTest, PathOrderOfAReplayedPlan) {
  auto boolean = [&](const char* name) {
    return mf.make_fluent(name, mf.make_boolean_type(), {}, {});
  };
  auto x_fluent = boolean("x"), y_fluent = boolean("y"), z_fluent = boolean("z");
  Node* x = ef.make_fluent_reference(x_fluent, {});
  Node* y = ef.make_fluent_reference(y_fluent, {});
  Node* z = ef.make_fluent_reference(z_fluent, {});
  Node* over_all = ef.make_temporal_expression(
      ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor()), z);
  Node* inside = ef.make_temporal_expression(
      ef.make_open_interval(ef.make_start_anchor(), ef.make_end_anchor()), x);
  auto b = mf.make_action("b", {}, false, {},
                          {ef.make_equals(ef.make_duration_anchor(), number(2)),
                           at_start(ef.make_not(y)), at_start(assign(x, truth(true))), over_all,
                           inside, at_end(x), at_end(assign(y, truth(true)))},
                          {});
  auto p = problem({b}, {x_fluent, y_fluent, z_fluent}, {},
                   {at_start(assign(x, truth(false))), at_start(assign(y, truth(false))),
                    at_start(assign(z, truth(true))), at_end(y)});
  auto sim = simulator(p, parts);
  SimState* goal = sim->goal_state(plan_of({{0, b, 2}}, p));
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(kinds_of(*goal),
            (std::vector<tp::EventKind>{tp::START_ACTION, tp::EFFECT, tp::CONDITION, tp::CONDITION,
                                        tp::CONDITION, tp::CONDITION, tp::EFFECT, tp::CONDITION}));

  auto memory = sim->get_memory({goal});
  ASSERT_EQ(memory.size(), 8u);
  for (const auto& [state, successors] : memory) {
    EXPECT_EQ(successors.size(), todo_lists(state, 3) + 1);
  }
  // The path is followed: each next state is among the successors, and the
  // last step reaches the goal.
  for (std::size_t i = 0; i + 1 < memory.size(); ++i) {
    bool found = false;
    for (const auto& [value, successor] : memory[i].second)
      found |= successor == memory[i + 1].first;
    EXPECT_TRUE(found) << i;
  }
  bool reached = false;
  for (const auto& [value, successor] : memory.back().second) reached |= value == 1.0;
  EXPECT_TRUE(reached);
}

TEST_F(TrainingMemoryTest, ReplayStopsWhereThePathCannotBeFollowed) {
  auto p = p1();
  auto sim = simulator(p, parts);
  SimState* goal = sim->goal_state(plan_of({{0, a, 5}}, p));
  ASSERT_NE(goal, nullptr);
  EventInstance start = goal->path->parent()->parent()->event_instance();
  ASSERT_EQ(start.first->kind(), tp::START_ACTION);

  // a opened twice: the second opening has no successor to follow.
  auto twice = new SimState(*goal);
  twice->path = nullptr;
  twice->add_to_path(start);
  twice->add_to_path(start);
  auto empty = new SimState(*goal);
  empty->path = nullptr;
  delete goal;
  EXPECT_EQ(text(sim->get_memory({twice, empty, nullptr})),
            "[0,1,0];-1:None;0:[0,1,1];\n"
            "[0,1,1];-1:None;0:[1,1,0];-1:None;\n");
}

TEST_F(TrainingMemoryTest, NoMemoryWhenTheInitialStateFails) {
  // g must hold at the start, but it is false then.
  auto g_fluent = mf.make_fluent("g", mf.make_boolean_type(), {}, {});
  Node* g = ef.make_fluent_reference(g_fluent, {});
  auto p = problem({}, {g_fluent}, {}, {at_start(assign(g, truth(false))), at_start(g), at_end(g)});
  auto sim = simulator(p, parts);
  ASSERT_EQ(sim->initial_state(), nullptr);
  EXPECT_EQ(sim->goal_state(std::make_shared<TimeTriggeredPlan>(env)), nullptr);
  EXPECT_TRUE(sim->get_memory({nullptr}).empty());
  EXPECT_EQ(sim->dump_memory_from_a_ftp_run(0, 5), "|");
}

TEST_F(TrainingMemoryTest, MemoryOfAnSmtRun) {
  auto p = p1();
  auto sim = simulator(p, parts);
  auto* stream = Log::stream_;
  const int level = Log::reporting_level_;
  env.configuration.set_value("simultaneity", false);
  auto memory = sim->get_memory_from_a_smt_run(10);
  EXPECT_EQ(Log::reporting_level_, 0);
  Log::stream_ = stream;
  Log::reporting_level_ = level;
  EXPECT_EQ(env.configuration.get_integer_value("smt-max-horizon"), 10);
  EXPECT_TRUE(simultaneity());

  ASSERT_FALSE(memory.empty());
  for (const auto& [state, successors] : memory) {
    EXPECT_EQ(successors.size(), todo_lists(state, 1) + 1);
  }
  EXPECT_EQ(text(memory),
            "[0,1,0];-1:None;0:[0,1,1];\n"
            "[0,1,1];-1:None;0:[1,1,0];-1:None;\n"
            "[1,1,0];1:[1,0,0];0:[1,1,1];\n");
  EXPECT_EQ(sim->dump_memory_from_a_smt_run(1), "") << "no plan within one step";
  Log::stream_ = stream;
  Log::reporting_level_ = level;
}

TEST_F(TrainingMemoryTest, MemoryOfASearch) {
  auto p = p1();
  auto sim = simulator(p, parts);
  TrainingMemory goals, others;
  sim->get_memory_from_a_ftp_run(0, 1, goals, others);
  // The state before the goal, then its expanded ancestors down to the start.
  ASSERT_EQ(goals.size(), 3u);
  EXPECT_EQ(goals[0].first, (std::vector<float>{1, 1, 0}));
  EXPECT_EQ(goals[0].second.front(), (tp::ftp::MemorySuccessor{1.0, {1, 0, 0}}));
  EXPECT_EQ(goals[1].first, (std::vector<float>{0, 1, 1}));
  EXPECT_EQ(goals[2].first, (std::vector<float>{0, 1, 0}));
  for (const TrainingMemory* memory : {&goals, &others}) {
    for (const auto& [state, successors] : *memory) {
      EXPECT_LE(successors.size(), todo_lists(state, 1) + 1);
      for (const auto& [value, successor] : successors) EXPECT_NE(value, -1.0);
    }
  }

  EXPECT_EQ(sim->dump_memory_from_a_ftp_run(1, 10), "|");
  EXPECT_EQ(sim->dump_memory_from_a_ftp_run(10, 0), "|");
  const std::string two_goals = sim->dump_memory_from_a_ftp_run(0, 2);
  EXPECT_EQ(two_goals.substr(0, text(goals).size()), text(goals));

  // A learned value of 3 makes every state a dead end, the first one included.
  env.configuration.set_value("rlftp-model", std::string(NEURAL_MODELS_DIR) + "/dense_three.json");
  env.configuration.set_value("ftp-heuristic", std::vector<std::string>{"rlvalue"});
  Parts one_value;
  one_value.fluents = true;
  EXPECT_EQ(simulator(p, one_value)->dump_memory_from_a_ftp_run(0, 1), "|");
}

}  // namespace
}  // namespace dravo::testing
