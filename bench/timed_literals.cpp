// Problems with many timed initial literals, all within one time unit:
//
// - BM_ReadTimedLiterals/N: the PDDL read of N literals over 100 atoms, at
//   the times 1/(N+1), 2/(N+1), ... Each time is a number of its own, and
//   the numbers' tables and their types' tables must not crowd them into
//   one bucket: 4N literals should cost about four times N.
// - BM_ValidateTimedLiterals/N: the command's verdict on a one-step plan of
//   the same problem: the library's replay, then PDDL 2.1's separation, in
//   which the literals are happenings of their own.

#include <benchmark/benchmark.h>

#include <iomanip>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "encoders/pddl_plan_naming.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"
#include "validation/tt_validator.hpp"

namespace dravo {
namespace {

constexpr long kAtoms = 100;

std::string timed_problem(long n) {
  std::ostringstream text;
  text << "(define (domain tils) (:requirements :typing :durative-actions)\n"
          " (:types obj) (:predicates (on ?o - obj) (done))\n"
          " (:durative-action finish :parameters (?o - obj) :duration (= ?duration 1)\n"
          "  :condition (at start (on ?o)) :effect (at end (done))))\n"
          "(define (problem q) (:domain tils) (:objects";
  for (long i = 0; i < kAtoms; ++i) text << " o" << i;
  text << " - obj)\n (:init";
  text << std::fixed << std::setprecision(9);
  for (long i = 0; i < n; ++i)
    text << " (at " << static_cast<double>(i + 1) / static_cast<double>(n + 1) << " (on o"
         << i % kAtoms << "))";
  text << ")\n (:goal (done)))\n";
  return text.str();
}

void BM_ReadTimedLiterals(benchmark::State& state) {
  const std::string text = timed_problem(state.range(0));
  for (auto _ : state) {
    Environment env;
    std::istringstream in(text);
    benchmark::DoNotOptimize(PddlParser(env).parse(in));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadTimedLiterals)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_ValidateTimedLiterals(benchmark::State& state) {
  Environment env;
  std::istringstream problem_text(timed_problem(state.range(0)));
  const auto problem = PddlParser(env).parse(problem_text);
  std::istringstream plan_text("2.000: (finish o0) [1.000]\n");
  plan_text >> std::noskipws;
  const auto plan = TTPParser(env, problem).parse_either(plan_text);
  const PlanNumbers numbers{PlanNumbers::Kind::decimal, 3, 3};  // as the command's "2.000"
  const auto naming = naming_for(*problem, numbers);
  for (auto _ : state) {
    const TTValidator validator(env, problem);
    if (!validator.validate(plan, *naming, PlanRules::pddl).valid)
      state.SkipWithError("the plan should be valid");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ValidateTimedLiterals)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravo
