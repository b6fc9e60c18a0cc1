// The PDDL reader over problems with many initial facts: the grammar alone,
// and the whole read with name resolution and the closed-world completion.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"

namespace {

// A predicate over pairs of `side` objects and one initial fact per pair
// whose first object is even: half of the ground facts are left to the
// closed-world completion.
std::string problem_text(int side) {
  std::string text = "(define (domain d) (:types t) (:predicates (p ?x ?y - t)))\n";
  text += "(define (problem q) (:objects";
  for (int i = 0; i < side; ++i) text += " o" + std::to_string(i);
  text += " - t)\n(:init";
  for (int i = 0; i < side; i += 2) {
    for (int j = 0; j < side; ++j) {
      text += " (p o" + std::to_string(i) + " o" + std::to_string(j) + ")";
    }
  }
  return text + ")\n(:goal (p o0 o0)))\n";
}

void BM_PddlGrammar(benchmark::State& state) {
  const std::string text = problem_text(static_cast<int>(state.range(0)));
  dravo::Environment env;
  dravo::PddlParser reader(env);
  for (auto _ : state) {
    std::istringstream in(text);
    benchmark::DoNotOptimize(reader.parse_unresolved(in));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PddlGrammar)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

void BM_PddlRead(benchmark::State& state) {
  const std::string text = problem_text(static_cast<int>(state.range(0)));
  dravo::Environment env;
  dravo::PddlParser reader(env);
  for (auto _ : state) {
    std::istringstream in(text);
    benchmark::DoNotOptimize(reader.parse(in));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PddlRead)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

}  // namespace
