// The forward temporal planner on problems of many timed literals:
//
// - BM_TimeWindows/N: every one of 20 places staffed, N windows (window j
//   opens place j mod 20 at 1 + 8 (j mod 20) + 170 (j div 20) for 10 units),
//   goal: serve places 0 to 9, which the first ten windows allow. The windows
//   after the tenth are literals that no goal needs: past the goals they pass
//   in one step, so every N plans in about the effort of N = 11.
// - BM_TimedLiteralsOneUnit/N/M: N literals adding (p) at 1.0000000,
//   1.0000001, ..., then a step that needs (p); M = 1 with "ftp-deordering",
//   M = 2 with the max heuristic ("ftp-heuristic" hmax), M = 3 with both.
//   Each opening asks which pending events it may meet closer by PDDL 2.1's
//   own rules than by the cautious ones: answered from the head of the
//   literals' list, not literal by literal. Each applied event
//   is ordered only before what its pinned time does not already place after
//   it, so the default mode costs about what the deordering does. The max
//   heuristic's relaxation holds an action per literal, all of them writing
//   (p): an evaluation marks (p) once, not once per literal.
//
// Each iteration reads the problem and plans it with the library's defaults.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// The options of BM_TimedLiteralsOneUnit's modes.
enum Mode : long { kDefault = 0, kDeordering = 1, kMax = 2, kDeorderingMax = 3 };

void configure(Environment& env, long mode) {
  if (mode == kDeordering || mode == kDeorderingMax) {
    env.configuration.set_value("ftp-deordering", true);
  }
  if (mode == kMax || mode == kDeorderingMax) {
    env.configuration.set_value("ftp-heuristic", std::vector<std::string>{"hmax"});
  }
}

// Plans the files in a fresh environment with the options of `mode`; an
// error when no plan comes.
void plan_files(benchmark::State& state, const TextFile& domain, const TextFile& problem,
                long mode) {
  for (auto _ : state) {
    Environment env;
    configure(env, mode);
    tp::ftp::FtpPlanner planner(env, parse_pddl_files(env, domain.path(), problem.path()), {});
    if (!std::dynamic_pointer_cast<TimeTriggeredPlan>(planner.solve()))
      state.SkipWithError("no plan");
  }
}

void BM_TimeWindows(benchmark::State& state) {
  const TextFile domain("domain.pddl", kWindowsDomain);
  const TextFile problem("problem.pddl", windows_problem(state.range(0)));
  plan_files(state, domain, problem, kDefault);
}
BENCHMARK(BM_TimeWindows)->Arg(11)->Arg(12)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_TimedLiteralsOneUnit(benchmark::State& state) {
  const TextFile domain("domain.pddl", kTimedLiteralsDomain);
  const TextFile problem("problem.pddl", timed_literals_problem(state.range(0)));
  plan_files(state, domain, problem, state.range(1));
}
BENCHMARK(BM_TimedLiteralsOneUnit)
    ->Args({1000, kDefault})
    ->Args({1000, kDeordering})
    ->Args({1000, kMax})
    ->Args({4000, kDefault})
    ->Args({4000, kDeordering})
    ->Args({4000, kMax})
    ->Args({16000, kDefault})
    ->Args({16000, kDeordering})
    ->Args({16000, kMax})
    ->Args({16000, kDeorderingMax})
    ->Args({64000, kDefault})
    ->Args({64000, kDeordering})
    ->Args({64000, kMax})
    ->Args({64000, kDeorderingMax})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravo::bench
