// Plan validation over generated families:
//
// - BM_ValidateSequentialPlan/N: n items worked one after the other by one
//   worker, each work needing the worker throughout and the item's previous
//   one done, so a plan of n steps holds 3n events plus n goals, and every
//   event scans the open durative conditions. One validator per plan, as the
//   C interface builds it.
// - BM_ValidatePddlSimultaneous/N: the command's verdict on a PDDL plan of n
//   independent steps at one instant, each touching atoms of its own object:
//   the library validator under PDDL 2.1's rule for effects at one time, then
//   PDDL 2.1's separation, which looks contacts up by ground atom.
// - BM_ValidatePddlCopies/N: the same verdict on n copies of one step at one
//   instant, each needing a link throughout: n open durative conditions at
//   once. The truck never reaches its goal, so every size ends at the same
//   violated goal.
// - BM_ValidateShortPlanManyFacts/N: one step over a problem of n initial
//   values, most of them facts no step reads, as a grounded board's closed
//   world gives: the verdict should cost the step and one pass over them.
// - BM_TimedLiteralsRead/N and BM_TimedLiteralsValidate/N: reading a problem
//   of n timed literals at 1.0000000, 1.0000001, ... (all within one unit of
//   time), and reading it and checking a one-step plan after them, as
//   --validate does. Each time is a constant and a bounded type of its own.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "encoders/pddl_plan_naming.hpp"
#include "model/problem_instance.hpp"
#include "parsers/anml_parser.hpp"
#include "parsers/problem_files.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"
#include "text_file.hpp"
#include "timed_literals_problem.hpp"
#include "validation/tt_validator.hpp"

namespace dravo {
namespace {

std::string work_problem(long n) {
  std::ostringstream text;
  text << "type item;\ninstance item";
  for (long i = 0; i < n; ++i) text << (i == 0 ? " " : ", ") << "i" << i;
  text << ";\nfluent boolean done(item x);\nfluent boolean free;\n"
          "constant item previous(item x);\n[start] free := true;\n";
  for (long i = 0; i < n; ++i) {
    text << "[start] done(i" << i << ") := false;\n";
    text << "previous(i" << i << ") := i" << (i == 0 ? 0 : i - 1) << ";\n";
    text << "[end] done(i" << i << ");\n";
  }
  text << "action work(item x) { duration := 2; [start] free; [start] free := false;\n"
          "  [all] previous(x) == x or done(previous(x));\n"
          "  [end] free := true; [end] done(x) := true; };\n";
  return text.str();
}

std::string work_plan(long n) {
  std::ostringstream text;
  for (long i = 0; i < n; ++i) text << i * 2001 << "/1000: work(i" << i << ") [2]\n";
  return text.str();
}

void BM_ValidateSequentialPlan(benchmark::State& state) {
  Environment env;
  std::istringstream problem_text(work_problem(state.range(0)));
  const auto problem = AnmlParser(env).parse(problem_text);
  std::istringstream plan_text(work_plan(state.range(0)));
  const auto plan = TTPParser(env, problem).parse(plan_text);
  for (auto _ : state) {
    const TTValidator validator(env, problem);
    if (!validator.check_validity(plan)) state.SkipWithError("the plan should be valid");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ValidateSequentialPlan)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

std::string facts_problem(long n) {
  std::ostringstream text;
  text << "type cell;\ninstance cell";
  for (long i = 0; i < n; ++i) text << (i == 0 ? " " : ", ") << "c" << i;
  text << ";\nfluent boolean linked(cell x);\nfluent boolean moved;\n[start] moved := false;\n";
  for (long i = 0; i < n; ++i)
    text << "[start] linked(c" << i << ") := " << (i == 0 ? "true" : "false") << ";\n";
  text << "[end] moved;\naction move(cell x) { duration := 1; [start] linked(x);\n"
          "  [end] moved := true; };\n";
  return text.str();
}

void BM_ValidateShortPlanManyFacts(benchmark::State& state) {
  Environment env;
  std::istringstream problem_text(facts_problem(state.range(0)));
  const auto problem = AnmlParser(env).parse(problem_text);
  std::istringstream plan_text("0: move(c0) [1]\n");
  const auto plan = TTPParser(env, problem).parse(plan_text);
  for (auto _ : state) {
    const TTValidator validator(env, problem);
    if (!validator.check_validity(plan)) state.SkipWithError("the plan should be valid");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ValidateShortPlanManyFacts)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// A file holding `text` for as long as it lives.
using bench::TextFile;

const char* const kManyDomain =
    "(define (domain many) (:requirements :typing :durative-actions)\n"
    " (:types obj) (:predicates (ready ?o - obj) (done ?o - obj))\n"
    " (:durative-action work :parameters (?o - obj) :duration (= ?duration 1)\n"
    "  :condition (at start (ready ?o))\n"
    "  :effect (and (at start (not (ready ?o))) (at end (done ?o)))))\n";

std::string many_problem(long n) {
  std::ostringstream objects, ready, done;
  for (long i = 0; i < n; ++i) {
    objects << " o" << i;
    ready << " (ready o" << i << ")";
    done << " (done o" << i << ")";
  }
  std::ostringstream text;
  text << "(define (problem m) (:domain many) (:objects" << objects.str() << " - obj)\n (:init"
       << ready.str() << ")\n (:goal (and" << done.str() << ")))\n";
  return text.str();
}

std::string many_plan(long n) {
  std::ostringstream text;
  for (long i = 0; i < n; ++i) text << "0.000: (work o" << i << ") [1.000]\n";
  return text.str();
}

void BM_ValidatePddlSimultaneous(benchmark::State& state) {
  Environment env;
  const TextFile domain("domain.pddl", kManyDomain);
  const TextFile problem_file("problem.pddl", many_problem(state.range(0)));
  const auto problem =
      parse_pddl_files(env, domain.path(), problem_file.path(), PddlNames::as_pddl);
  std::istringstream plan_text(many_plan(state.range(0)));
  plan_text >> std::noskipws;
  const auto plan = TTPParser(env, problem).parse_either(plan_text);
  const PlanNumbers numbers{PlanNumbers::Kind::decimal, 6, 3};  // as the command's "0.000"
  const auto naming = naming_for(*problem, numbers);
  for (auto _ : state) {
    const TTValidator validator(env, problem);
    if (!validator.validate(plan, *naming, PlanRules::pddl).valid)
      state.SkipWithError("the plan should be valid");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ValidatePddlSimultaneous)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

const char* const kTrucksDomain = R"((define (domain trucks)
  (:requirements :typing :durative-actions :fluents)
  (:types truck place)
  (:predicates (loc ?t - truck ?p - place) (link ?a - place ?b - place) (visited ?p - place))
  (:functions (fuel ?t - truck))
  (:durative-action drive-truck
    :parameters (?t - truck ?from - place ?to - place)
    :duration (= ?duration 3)
    :condition (and (at start (loc ?t ?from)) (at start (>= (fuel ?t) 1)) (over all (link ?from ?to)))
    :effect (and (at start (not (loc ?t ?from))) (at end (loc ?t ?to)) (at end (visited ?to))))
)
)";

const char* const kTrucksProblem = R"((define (problem p1)
  (:domain trucks)
  (:objects Truck-1 truck_2 - truck depot-A site_b Site-C - place)
  (:init (loc Truck-1 depot-A) (loc truck_2 site_b)
         (link depot-A site_b) (link site_b Site-C) (link site_b depot-A)
         (= (fuel Truck-1) 5) (= (fuel truck_2) 5))
  (:goal (and (loc Truck-1 Site-C) (loc truck_2 depot-A)))
)
)";

std::string copies_plan(long n) {
  std::ostringstream text;
  for (long i = 0; i < n; ++i) text << "0.000: (drive-truck Truck-1 depot-A site_b) [3.000]\n";
  return text.str();
}

void BM_ValidatePddlCopies(benchmark::State& state) {
  Environment env;
  const TextFile domain("domain.pddl", kTrucksDomain);
  const TextFile problem_file("problem.pddl", kTrucksProblem);
  const auto problem =
      parse_pddl_files(env, domain.path(), problem_file.path(), PddlNames::as_pddl);
  std::istringstream plan_text(copies_plan(state.range(0)));
  plan_text >> std::noskipws;
  const auto plan = TTPParser(env, problem).parse_either(plan_text);
  const PlanNumbers numbers{PlanNumbers::Kind::decimal, 6, 3};
  const auto naming = naming_for(*problem, numbers);
  for (auto _ : state) {
    const TTValidator validator(env, problem);
    const ValidationResult verdict = validator.validate(plan, *naming, PlanRules::pddl);
    if (verdict.violation != "Condition (loc truck_2 depot-A) is violated!")
      state.SkipWithError("the plan should miss its goal");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ValidatePddlCopies)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

using bench::kTimedLiteralsDomain;
using bench::timed_literals_problem;

struct TimedLiteralFiles {
  explicit TimedLiteralFiles(long n)
      : domain("domain.pddl", kTimedLiteralsDomain),
        problem("problem.pddl", timed_literals_problem(n)) {}
  std::shared_ptr<model::ProblemInstanceImpl> read(Environment& env) const {
    return parse_pddl_files(env, domain.path(), problem.path(), PddlNames::as_pddl);
  }
  TextFile domain;
  TextFile problem;
};

void BM_TimedLiteralsRead(benchmark::State& state) {
  const TimedLiteralFiles files(state.range(0));
  for (auto _ : state) {
    Environment env;
    benchmark::DoNotOptimize(files.read(env));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TimedLiteralsRead)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_TimedLiteralsValidate(benchmark::State& state) {
  const TimedLiteralFiles files(state.range(0));
  const PlanNumbers numbers{PlanNumbers::Kind::decimal, 6, 3};
  for (auto _ : state) {
    Environment env;
    const auto problem = files.read(env);
    std::istringstream plan_text("1.100: (a) [1.000]\n");
    plan_text >> std::noskipws;
    const auto plan = TTPParser(env, problem).parse_either(plan_text);
    const TTValidator validator(env, problem);
    if (!validator.validate(plan, *naming_for(*problem, numbers), PlanRules::pddl).valid)
      state.SkipWithError("the plan should be valid");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TimedLiteralsValidate)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravo
