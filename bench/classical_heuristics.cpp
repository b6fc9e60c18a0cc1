// Evaluations per second of the max heuristic, its best-first variant and
// landmark counting on generated blocksworld and gripper tasks, along a walk
// of states reached by applying actions; and the time of the landmark
// extraction.

#include <benchmark/benchmark.h>

#include <memory>

#include "ground_tasks.hpp"
#include "planners/classical/best_first_landmarks.hpp"
#include "planners/classical/best_first_max.hpp"
#include "planners/classical/best_first_state.hpp"
#include "plans/expression_evaluator.hpp"

namespace dravo::bench {
namespace {

// A walk of states from the initial one: at each step the first applicable
// action (cycling through the action list) that leads to a new state.
std::vector<std::unique_ptr<didoror::SearchState>> walk(GroundTask& task, int length) {
  // Each state is held through a unique_ptr, so its address stays fixed as the vector grows;
  // successors keep raw parent pointers into earlier elements.
  std::vector<std::unique_ptr<didoror::SearchState>> states;
  // Builds a didoror::SearchState from a state of the task's own kind by copying every indexed
  // reference's value slot by slot, then links it to `parent` (null for the first state).
  auto copy = [&](const SearchState& s, didoror::SearchState* parent) {
    auto made = std::make_unique<didoror::SearchState>(task.index.size());
    for (const auto& [r, slot] : task.index) made->set_value(task.index, r, s.value(slot));
    made->set_parent(parent);
    return made;
  };
  states.push_back(copy(*task.initial, nullptr));
  // Rotating start into the action list, so each step begins its search after the action applied
  // last instead of always at the first.
  std::size_t next = 0;
  auto& f = task.ef;
  while (static_cast<int>(states.size()) < length) {
    const auto& s = *states.back();
    ExpressionEvaluator evaluator(task.env, task.index, s);
    bool moved = false;
    // Tries each action at most once per step, starting at `next` and wrapping around; the loop
    // stops at the first applicable one.
    for (std::size_t tried = 0; tried < task.classical.size() && !moved; ++tried) {
      auto& a = task.classical[(next + tried) % task.classical.size()];
      bool applicable = true;
      for (Node* c : a.conditions())
        applicable = applicable && f.get_boolean_constant(evaluator(c));
      if (!applicable) continue;
      auto successor = copy(s, states.back().get());
      // Effects are evaluated against `s`, the predecessor, so every effect reads the values from
      // before the action.
      for (const auto& [r, e] : a.effects())
        successor->override_value(task.index, r, evaluator(e->value));
      states.push_back(std::move(successor));
      // With 10 actions, next = 8 and tried = 3, action 1 was applied and the next step starts at
      // action 2.
      next = (next + tried + 1) % task.classical.size();
      moved = true;
    }
    // No applicable action: the walk ends early and may hold fewer than `length` states.
    if (!moved) break;
  }
  return states;
}

template <typename Task, typename Make>
void run(benchmark::State& state, Make make) {
  Task generated(static_cast<int>(state.range(0)));
  auto& task = generated.task;
  // At most 32 states; the timed loop below cycles through however many the walk produced.
  auto states = walk(task, 32);
  auto h = make(task);
  // Landmark counting reads the parent's reached set: evaluate in path order.
  for (auto& s : states) (*h)(*s);
  std::size_t i = 0;
  // Round robin over the walk's states, so one state's cost does not dominate the rate.
  for (auto _ : state) {
    benchmark::DoNotOptimize((*h)(*states[i]));
    i = (i + 1) % states.size();
  }
  // One item per heuristic evaluation, so items per second is evaluations per second.
  state.SetItemsProcessed(state.iterations());
  state.counters["fluents"] = static_cast<double>(task.index.size());
  state.counters["actions"] = static_cast<double>(task.actions.size());
}

auto make_hmax = [](GroundTask& t) {
  return std::make_unique<HMax>(t.env, t.index, t.goals, t.classical);
};
// The best-first max heuristic takes a list of landmark nodes; this empty one is passed instead.
const std::vector<Node*> kNoLandmarks;
auto make_best_first_hmax = [](GroundTask& t) {
  return std::make_unique<didoror::HMax>(t.env, t.index, t.goals, kNoLandmarks, t.classical);
};
// A didoror::SearchState with the task's initial values, for the landmark heuristic's constructor.
auto initial_of = [](GroundTask& t) {
  auto* s = new didoror::SearchState(t.index.size());
  for (const auto& [r, slot] : t.index) s->set_value(t.index, r, t.initial->value(slot));
  return s;
};
auto make_landmarks = [](GroundTask& t) {
  return std::make_unique<didoror::HLandmarks>(t.env, t.index, t.goal_dnf, t.classical,
                                               initial_of(t));
};

void BM_HMaxBlocksworld(benchmark::State& s) {
  run<Blocksworld>(s, make_hmax);
}
void BM_BestFirstHMaxBlocksworld(benchmark::State& s) {
  run<Blocksworld>(s, make_best_first_hmax);
}
void BM_HLandmarksBlocksworld(benchmark::State& s) {
  run<Blocksworld>(s, make_landmarks);
}
void BM_HMaxGripper(benchmark::State& s) {
  run<Gripper>(s, make_hmax);
}
void BM_BestFirstHMaxGripper(benchmark::State& s) {
  run<Gripper>(s, make_best_first_hmax);
}
void BM_HLandmarksGripper(benchmark::State& s) {
  run<Gripper>(s, make_landmarks);
}

BENCHMARK(BM_HMaxBlocksworld)->Arg(6)->Arg(10);
BENCHMARK(BM_BestFirstHMaxBlocksworld)->Arg(6)->Arg(10);
BENCHMARK(BM_HLandmarksBlocksworld)->Arg(6)->Arg(10);
BENCHMARK(BM_HMaxGripper)->Arg(6)->Arg(12);
BENCHMARK(BM_BestFirstHMaxGripper)->Arg(6)->Arg(12);
BENCHMARK(BM_HLandmarksGripper)->Arg(6)->Arg(12);

template <typename Task>
void BM_LandmarkExtraction(benchmark::State& state) {
  Task generated(static_cast<int>(state.range(0)));
  auto& task = generated.task;
  for (auto _ : state) {
    // Construction stays inside the timed loop, so each iteration measures a full extraction with
    // a freshly built initial state.
    didoror::HLandmarks h(task.env, task.index, task.goal_dnf, task.classical, initial_of(task));
    benchmark::DoNotOptimize(h.landmarks().size());
  }
}
BENCHMARK_TEMPLATE(BM_LandmarkExtraction, Blocksworld)
    ->Arg(6)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LandmarkExtraction, Gripper)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravo::bench
