// The best-first planner's search on generated ground blocksworld, gripper
// and transport-free tasks: states closed per second over a fixed expansion
// budget (set-up timed apart), with the blind and FF heuristics; and iterated
// width on blocksworld and gripper of sizes 2 to 10: the width that solved
// each, the set-up and search time of every width, expansions per second and
// the memory of the states held at the peak.
//
// Expansions are read from the planner's own "Explored N states" line, the
// memory of the states from the planner. The search rows also count the page
// faults of the timed search: the first touches that the warm rows avoid.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <regex>
#include <sstream>
#include <string>

#include "core/log.hpp"
#include "ground_tasks.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/iterated_width_planner.hpp"
#include "plans/plan.hpp"

namespace dravo::bench {
namespace {

// The lines `body` logs up to DEBUG.
template <typename Body>
std::string logged(Body body) {
  std::ostringstream out;
  auto* saved_stream = Log::stream_;
  int saved_level = Log::reporting_level_;
  Log::stream_ = &out;
  Log::reporting_level_ = 4;
  body();
  Log::stream_ = saved_stream;
  Log::reporting_level_ = saved_level;
  return out.str();
}

// The number in the first group of the last match of `pattern`, or 0.
long last_number(const std::string& text, const char* pattern) {
  long value = 0;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    value = std::stol((*it)[1]);
  }
  return value;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the process: on a shared machine it is far steadier than
// the time on the clock.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Page faults of the process so far: on this sandbox's virtual machine each
// first touch of a page costs about 13 microseconds.
long page_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// What the planner's last search held per stored state (packed values,
// bookkeeping, duplicate table, open list).
double bytes_per_state(const didoror::DIdororPlanner& planner) {
  auto stored = planner.stored_states();
  return stored.states == 0
             ? 0.0
             : static_cast<double>(stored.bytes) / static_cast<double>(stored.states);
}

// The task of the benchmark's arguments.
template <typename Task>
Task make(benchmark::State& state) {
  return Task(static_cast<int>(state.range(0)));
}
template <>
Blocksworld make<Blocksworld>(benchmark::State& state) {
  return Blocksworld(static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
}

// Args: size, expansion budget (and the goal stride of blocksworld).
//
// A search stores every new state in memory the process has not touched
// before; on this sandbox's virtual machine the page faults of that first
// touch cost more than the search itself (about 1.1 KB per state on 10
// blocks). With `warm`, the process keeps the heap it frees and one untimed
// search runs first, so the timed one measures the planner's own work.
template <typename Task>
void search(benchmark::State& state, const char* heuristic, bool warm = false) {
  Task generated = make<Task>(state);
  auto& task = generated.task;
  task.env.configuration.set_value("didoror-heuristic", heuristic);
  if (warm) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    didoror::DIdororPlanner planner(task.env, task.problem, 0, nullptr);
    planner.set_expansion_limit(static_cast<std::uint64_t>(state.range(1)));
    logged([&] { planner.solve(); });
  }
  long expanded = 0;
  double searching = 0, setting_up = 0, searching_cpu = 0, bytes = 0;
  long faults = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    didoror::DIdororPlanner planner(task.env, task.problem, 0, nullptr);
    planner.set_expansion_limit(static_cast<std::uint64_t>(state.range(1)));
    setting_up += seconds_since(t0);
    auto t1 = std::chrono::steady_clock::now();
    double c1 = cpu_seconds();
    long f1 = page_faults();
    std::string log = logged([&] { benchmark::DoNotOptimize(planner.solve()); });
    faults += page_faults() - f1;
    searching_cpu += cpu_seconds() - c1;
    searching += seconds_since(t1);
    expanded += last_number(log, R"(Explored (\d+) states)");
    bytes = bytes_per_state(planner);
  }
  state.counters["expansions_per_s"] = static_cast<double>(expanded) / searching;
  state.counters["expansions_per_cpu_s"] = static_cast<double>(expanded) / searching_cpu;
  state.counters["expanded"] = static_cast<double>(expanded) / state.iterations();
  state.counters["setup_ms"] = 1000 * setting_up / state.iterations();
  state.counters["fluents"] = static_cast<double>(task.index.size());
  state.counters["bytes_per_state"] = bytes;
  state.counters["page_faults"] = static_cast<double>(faults) / state.iterations();
}

void BM_BlindBlocksworld(benchmark::State& s) {
  search<Blocksworld>(s, "blind");
}
void BM_HffBlocksworld(benchmark::State& s) {
  search<Blocksworld>(s, "hff");
}
void BM_BlindGripper(benchmark::State& s) {
  search<Gripper>(s, "blind");
}
void BM_HffGripper(benchmark::State& s) {
  search<Gripper>(s, "hff");
}
void BM_HaddBlocksworld(benchmark::State& s) {
  search<Blocksworld>(s, "hadd");
}
void BM_HaddGripper(benchmark::State& s) {
  search<Gripper>(s, "hadd");
}
void BM_BlindBlocksworldWarm(benchmark::State& s) {
  search<Blocksworld>(s, "blind", true);
}
void BM_HffBlocksworldWarm(benchmark::State& s) {
  search<Blocksworld>(s, "hff", true);
}
void BM_HaddBlocksworldWarm(benchmark::State& s) {
  search<Blocksworld>(s, "hadd", true);
}

// Blocks, budget, goal stride (3 mixes the goal tower, so "hff" needs
// thousands of expansions on 10 blocks).
BENCHMARK(BM_BlindBlocksworld)->Args({10, 20000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HffBlocksworld)->Args({10, 5000, 3})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BlindGripper)->Args({10, 20000})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HffGripper)->Args({10, 20000})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HaddBlocksworld)->Args({10, 5000, 3})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HaddGripper)->Args({10, 20000})->Unit(benchmark::kMillisecond)->Iterations(1);
// After the cold runs: these leave the heap retained for the rest of the process.
BENCHMARK(BM_BlindBlocksworldWarm)
    ->Args({10, 20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_HffBlocksworldWarm)->Args({10, 5000, 3})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HaddBlocksworldWarm)
    ->Args({10, 5000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Iterated width as IWPlanner runs it (compile once, then a fresh best-first
// planner per width on the compiled problem), with each width's set-up and
// search timed apart. `serialised` turns on "didoror-goals-serialization":
// the novelty table starts anew whenever a state makes more goals true than
// its parent.
template <typename Task>
void iterated_width(benchmark::State& state, bool serialised) {
  Task generated(static_cast<int>(state.range(0)));
  auto& task = generated.task;
  task.env.configuration.set_value("didoror-goals-serialization", serialised);
  long width = 0, expanded = 0;
  double peak = 0;
  bool solved = false;
  double total = 0, searching = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    iw::IWPlanner planner(task.env, task.problem);
    solved = false;
    for (width = 1; !solved && width <= static_cast<long>(task.index.size()); ++width) {
      auto t1 = std::chrono::steady_clock::now();
      didoror::DIdororPlanner inner(task.env, planner.problem(), static_cast<std::size_t>(width),
                                    nullptr);
      double set_up = seconds_since(t1);
      auto t2 = std::chrono::steady_clock::now();
      std::string log = logged([&] { solved = inner.solve() != nullptr; });
      double search = seconds_since(t2);
      searching += search;
      long explored = last_number(log, R"(Explored (\d+) states)");
      expanded += explored;
      peak = std::max(peak, static_cast<double>(inner.stored_states().bytes));
      std::string w = "w";
      w += std::to_string(width);
      state.counters[w + "_setup_ms"] = 1000 * set_up;
      state.counters[w + "_search_ms"] = 1000 * search;
    }
    --width;
    total = seconds_since(t0);
  }
  state.counters["width"] = static_cast<double>(width);
  state.counters["solved"] = solved ? 1 : 0;
  state.counters["total_ms"] = 1000 * total;
  state.counters["expansions_per_s"] = static_cast<double>(expanded) / searching;
  state.counters["expanded"] = static_cast<double>(expanded) / state.iterations();
  state.counters["peak_kb"] = peak / 1024;
}

void BM_IW(benchmark::State& s, const char* family, bool serialised) {
  if (std::string(family) == "gripper") {
    iterated_width<Gripper>(s, serialised);
  } else {
    iterated_width<Blocksworld>(s, serialised);
  }
}

BENCHMARK_CAPTURE(BM_IW, gripper, "gripper", false)
    ->DenseRange(2, 10, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_IW, blocksworld, "blocksworld", false)
    ->DenseRange(2, 10, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_IW, gripper_serialised, "gripper", true)
    ->DenseRange(2, 10, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_IW, blocksworld_serialised, "blocksworld", true)
    ->DenseRange(2, 10, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace dravo::bench
