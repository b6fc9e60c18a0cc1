// The best-first planner's search on generated ground blocksworld, gripper
// and transport tasks: states closed per second (set-up timed apart), with
// the blind and FF heuristics; and iterated width on blocksworld and gripper
// of sizes 2 to 10 (the width that solved each, and the time).
//
// Expansions are read from the planner's own "Explored N states" line.

#include <benchmark/benchmark.h>

#include <chrono>
#include <regex>
#include <sstream>

#include "core/log.hpp"
#include "ground_tasks.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/iterated_width_planner.hpp"
#include "plans/plan.hpp"

namespace dravo::bench {
namespace {

// Runs `body` with DEBUG lines captured; the number of the last match of
// `pattern` (its first group), or 0.
template <typename Body>
long captured_number(const char* pattern, Body body, bool last = true) {
  std::ostringstream out;
  auto* saved_stream = Log::stream_;
  int saved_level = Log::reporting_level_;
  Log::stream_ = &out;
  Log::reporting_level_ = 4;
  body();
  Log::stream_ = saved_stream;
  Log::reporting_level_ = saved_level;
  long value = 0;
  std::string text = out.str();
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    value = std::stol((*it)[1]);
    if (!last) break;
  }
  return value;
}

template <typename Task>
void search(benchmark::State& state, const char* heuristic) {
  Task generated(static_cast<int>(state.range(0)));
  auto& task = generated.task;
  task.env.configuration.set_value("didoror-heuristic", heuristic);
  long expanded = 0;
  double searching = 0, setting_up = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    didoror::DIdororPlanner planner(task.env, task.problem, 0, nullptr);
    auto t1 = std::chrono::steady_clock::now();
    expanded += captured_number(R"(Explored (\d+) states)", [&] {
      benchmark::DoNotOptimize(planner.solve());
    });
    auto t2 = std::chrono::steady_clock::now();
    setting_up += std::chrono::duration<double>(t1 - t0).count();
    searching += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["expansions_per_s"] = static_cast<double>(expanded) / searching;
  state.counters["expanded"] = static_cast<double>(expanded) / state.iterations();
  state.counters["setup_ms"] = 1000 * setting_up / state.iterations();
  state.counters["fluents"] = static_cast<double>(task.index.size());
  // One stored state: the object, one node pointer per fluent, one score.
  state.counters["bytes_per_state"] =
      static_cast<double>(sizeof(didoror::SearchState) + 8 * task.index.size() + 8);
}

void BM_BlindBlocksworld(benchmark::State& s) { search<Blocksworld>(s, "blind"); }
void BM_HffBlocksworld(benchmark::State& s) { search<Blocksworld>(s, "hff"); }
void BM_BlindGripper(benchmark::State& s) { search<Gripper>(s, "blind"); }
void BM_HffGripper(benchmark::State& s) { search<Gripper>(s, "hff"); }

BENCHMARK(BM_BlindBlocksworld)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HffBlocksworld)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BlindGripper)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HffGripper)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

template <typename Task>
void iterated_width(benchmark::State& state) {
  Task generated(static_cast<int>(state.range(0)));
  auto& task = generated.task;
  task.env.configuration.set_value("didoror-heuristic", "blind");
  long width = 0;
  bool solved = false;
  for (auto _ : state) {
    width = captured_number(R"(Start IW\((\d+)\))", [&] {
      iw::IWPlanner planner(task.env, task.problem);
      solved = planner.solve() != nullptr;
    });
  }
  state.counters["width"] = static_cast<double>(width);
  state.counters["solved"] = solved ? 1 : 0;
}

BENCHMARK_TEMPLATE(iterated_width, Gripper)->DenseRange(2, 4, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(iterated_width, Blocksworld)->DenseRange(2, 4, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace dravo::bench
