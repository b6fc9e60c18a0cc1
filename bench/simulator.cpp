// The reinforcement-learning simulator on random episodes of matchcellar-2011
// instance 1, with every part of the state vector on. The (state, index) pairs
// of the episodes are collected once; each benchmark then walks them in turn:
//
//   BM_CachedStep         step of a pair already in the successor cache
//   BM_UncachedStep       step without a cache plus the successor's full vector
//   BM_PlannerSuccessor   the planner's own successor generation on the pairs
//   BM_StateVector        the full vector of the episodes' states
//
// items_per_second is steps (or vectors) per second. Successors are generated
// with heuristic values, as the heuristic entry of the vector needs them, under
// the default options (the heuristic "hadd").
//
//   build-rel/bench/bench_simulator

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench_data.hpp"
#include "core/environment.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "simulation/rl_simulator.hpp"

namespace {

using dravo::tp::ftp::RLSimulator;
using dravo::tp::ftp::SimState;
using dravo::tp::ftp::SimStatePtr;

constexpr std::size_t kEpisodes = 200;
constexpr std::size_t kEpisodeLength = 40;

struct Episodes {
  explicit Episodes(std::size_t cache_capacity) {
    const std::string dir = dravo::bench::temporal_set("matchcellar-2011");
    auto problem = dravo::parse_pddl_files(env, dir + "/domain.pddl", dir + "/instance-1.pddl");
    sim = std::make_unique<RLSimulator>(env, problem, kEpisodeLength, true, true, true, true, true,
                                        true, true, true, true, true, cache_capacity);
    std::mt19937 random(36);
    for (std::size_t e = 0; e < kEpisodes; ++e) {
      SimStatePtr state = sim->initial_state();
      while (state && !sim->done(state)) {
        std::vector<std::size_t> indices(sim->action_list.size() + state->todo.size());
        std::iota(indices.begin(), indices.end(), 0);
        std::shuffle(indices.begin(), indices.end(), random);
        SimStatePtr next;
        for (std::size_t index : indices) {
          next = sim->step(state, index, true);
          if (next) {
            pairs.emplace_back(state, index);
            break;
          }
        }
        state = next;
      }
    }
  }

  // What step asks of the planner for (state, index), without the cache.
  std::unique_ptr<SimState> planner_successor(SimState* state, std::size_t index,
                                              dravo::model::ExpressionFreeVars& free_vars) {
    const auto& actions = sim->action_list;
    if (index >= actions.size()) {
      return sim->get_new_state<double>(state, state->todo[index - actions.size()].front(),
                                        free_vars, true);
    }
    for (const auto& list : state->todo) {
      if (!list.empty() && list.front().first->action() == actions[index]) {
        return sim->get_new_state<double>(state, list.front(), free_vars, true);
      }
    }
    return sim->get_new_state<double>(state, actions[index], free_vars, true);
  }

  dravo::Environment env;
  std::unique_ptr<RLSimulator> sim;
  std::vector<std::pair<SimStatePtr, std::size_t>> pairs;
};

void BM_CachedStep(benchmark::State& bench) {
  Episodes episodes(1 << 20);
  std::size_t i = 0;
  for (auto _ : bench) {
    const auto& [state, index] = episodes.pairs[i];
    benchmark::DoNotOptimize(episodes.sim->step(state, index, true));
    if (++i == episodes.pairs.size()) i = 0;
  }
  bench.SetItemsProcessed(bench.iterations());
  bench.counters["pairs"] = static_cast<double>(episodes.pairs.size());
}
BENCHMARK(BM_CachedStep)->Unit(benchmark::kNanosecond);

void BM_UncachedStep(benchmark::State& bench) {
  Episodes episodes(0);
  std::size_t i = 0;
  for (auto _ : bench) {
    const auto& [state, index] = episodes.pairs[i];
    SimStatePtr next = episodes.sim->step(state, index, true);
    benchmark::DoNotOptimize(episodes.sim->get_state_as_float_vec(next.get()));
    if (++i == episodes.pairs.size()) i = 0;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_UncachedStep)->Unit(benchmark::kMicrosecond);

void BM_PlannerSuccessor(benchmark::State& bench) {
  Episodes episodes(0);
  dravo::model::ExpressionFreeVars free_vars(episodes.env);
  std::size_t i = 0;
  for (auto _ : bench) {
    const auto& [state, index] = episodes.pairs[i];
    std::unique_ptr<SimState> next = episodes.planner_successor(state.get(), index, free_vars);
    benchmark::DoNotOptimize(next.get());
    if (++i == episodes.pairs.size()) i = 0;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_PlannerSuccessor)->Unit(benchmark::kMicrosecond);

void BM_StateVector(benchmark::State& bench) {
  Episodes episodes(0);
  std::size_t i = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(episodes.sim->get_state_as_float_vec(episodes.pairs[i].first.get()));
    if (++i == episodes.pairs.size()) i = 0;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_StateVector)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return dravo::bench::run_benchmarks_on_temporal_sets(argc, argv);
}
