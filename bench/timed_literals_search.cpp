// The forward temporal planner on problems of many timed literals:
//
// - BM_TimeWindows/N: every one of 20 places staffed, N windows (window j
//   opens place j mod 20 at 1 + 8 (j mod 20) + 170 (j div 20) for 10 units),
//   goal: serve places 0 to 9, which the first ten windows allow. The windows
//   after the tenth are literals that no goal needs: past the goals they pass
//   in one step, so every N plans in about the effort of N = 11.
// - BM_TimedLiteralsOneUnit/N/D: N literals adding (p) at 1.0000000,
//   1.0000001, ..., then a step that needs (p); D = 1 with "ftp-deordering".
//   Each applied event is ordered only before what its pinned time does not
//   already place after it, so the default mode costs about what the
//   deordering does.
//
// Each iteration reads the problem and plans it with the library's defaults.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "parsers/problem_files.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "plans/time_triggered_plan.hpp"
#include "text_file.hpp"
#include "timed_literals_problem.hpp"

namespace dravo::bench {
namespace {

const char* const kWindowsDomain =
    "(define (domain tw) (:requirements :typing :durative-actions) (:types loc)\n"
    " (:predicates (open ?l - loc) (here ?l - loc) (served ?l - loc))\n"
    " (:durative-action serve :parameters (?l - loc) :duration (= ?duration 5)\n"
    "  :condition (and (at start (here ?l)) (over all (here ?l)) (over all (open ?l)))\n"
    "  :effect (at end (served ?l))))\n";

std::string windows_problem(long n) {
  std::ostringstream text;
  text << "(define (problem windows) (:domain tw) (:objects";
  for (int i = 0; i < 20; ++i) text << " l" << i;
  text << " - loc) (:init";
  for (int i = 0; i < 20; ++i) text << " (here l" << i << ")";
  for (long j = 0; j < n; ++j) {
    const long place = j % 20, opens = 1 + 8 * place + 170 * (j / 20);
    text << " (at " << opens << " (open l" << place << ")) (at " << opens + 10 << " (not (open l"
         << place << ")))";
  }
  text << ") (:goal (and";
  for (int i = 0; i < 10; ++i) text << " (served l" << i << ")";
  text << ")))\n";
  return text.str();
}

// Plans the files in a fresh environment with `option` on (none when empty);
// an error when no plan comes.
void plan_files(benchmark::State& state, const TextFile& domain, const TextFile& problem,
                const std::string& option) {
  for (auto _ : state) {
    Environment env;
    if (!option.empty()) env.configuration.set_value(option, true);
    tp::ftp::FtpPlanner planner(env, parse_pddl_files(env, domain.path(), problem.path()), {});
    if (!std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve()))
      state.SkipWithError("no plan");
  }
}

void BM_TimeWindows(benchmark::State& state) {
  const std::string stem = "bench_windows_" + std::to_string(state.range(0));
  const TextFile domain(stem + "_domain.pddl", kWindowsDomain);
  const TextFile problem(stem + "_problem.pddl", windows_problem(state.range(0)));
  plan_files(state, domain, problem, "");
}
BENCHMARK(BM_TimeWindows)->Arg(11)->Arg(12)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_TimedLiteralsOneUnit(benchmark::State& state) {
  const std::string stem = "bench_one_unit_" + std::to_string(state.range(0));
  const TextFile domain(stem + "_domain.pddl", kTimedLiteralsDomain);
  const TextFile problem(stem + "_problem.pddl", timed_literals_problem(state.range(0)));
  plan_files(state, domain, problem, state.range(1) ? "ftp-deordering" : "");
}
BENCHMARK(BM_TimedLiteralsOneUnit)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({4000, 0})
    ->Args({4000, 1})
    ->Args({16000, 0})
    ->Args({16000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravo::bench
