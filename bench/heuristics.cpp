// Evaluations per second of the additive and FF heuristics on a generated
// transport task, along a fixed walk of states. Evaluation is linear in the
// relaxed task, so the fit over the number of ground actions should be O(N).

#include <benchmark/benchmark.h>

#include <deque>

#include "ground_tasks.hpp"
#include "planners/classical/ff_heuristic.hpp"

namespace dravo::bench {
namespace {

template <typename H>
void BM_Evaluate(benchmark::State& state) {
  Transport transport(static_cast<int>(state.range(0)), 10);
  auto& task = transport.task;
  H h(task.env, task.index, task.goal_dnf, task.classical);
  std::deque<SearchState> walk;  // built in place, never moved
  for (int step = 0; step < 32; ++step) {
    task.set_holding(walk.emplace_back(task.index.size(), 0), transport.walk_state(step));
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(h(walk[next]));
    next = (next + 1) % walk.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetComplexityN(static_cast<long>(task.actions.size()));
  state.counters["actions"] = static_cast<double>(task.actions.size());
}

BENCHMARK_TEMPLATE(BM_Evaluate, HAdd)->Arg(10)->Arg(14)->Arg(20)->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(BM_Evaluate, HFF)->Arg(10)->Arg(14)->Arg(20)->Complexity(benchmark::oN);

}  // namespace
}  // namespace dravo::bench
