// Reading problems and plans through the C interface, on inputs this file
// generates: PDDL initial facts, objects and closed-world statements, ANML
// statements, fluents, objects and actions over objects, flat sums and
// conjunctions, a plan of many steps and one very long identifier. Each run reports its time and
// how much the peak resident memory of the process rose while it ran ("peak_bytes", from the
// kernel's high-water mark, reset before each run); bench/fit_exponents.py fits the growth exponent
// of every series from the JSON output.
//
// Each iteration reads into a fresh environment and destroys it, so the time
// includes the teardown; BM_TeardownShare reports teardown apart.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include <malloc.h>

#include "dravo/api/dravo.h"
#include "support/scratch_folder.hpp"

namespace {

// The inputs' files, in one scratch folder removed at exit.
std::string write_file(const std::string& name, const std::string& text) {
  static const dravo::testing::ScratchFolder folder;
  return folder.write(name, text);
}

std::string n(long i) {
  return std::to_string(i);
}

// The concatenation of the parts (a fold, which also keeps g++ 12 from
// warning about chains of + on strings).
template <typename... Parts>
std::string cat(const Parts&... parts) {
  std::string text;
  ((text += parts), ...);
  return text;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
long long status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) {
      return std::stoll(line.substr(field.size() + 1)) * 1024;
    }
  }
  return 0;
}

// Gives freed heap back to the system, so that what a run uses shows as new
// resident memory, and starts a new high-water mark at the present size.
void reset_peak_memory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// ---------------------------------------------------------------- PDDL inputs

// Trucks carry crates between places joined by links.
std::string depot_domain() {
  return "(define (domain depot)\n"
         " (:requirements :typing :durative-actions)\n"
         " (:types truck place crate)\n"
         " (:predicates (link ?a ?b - place) (truck-at ?t - truck ?p - place)\n"
         "   (crate-at ?c - crate ?p - place) (in ?c - crate ?t - truck) (clear ?c - crate))\n"
         " (:durative-action drive\n"
         "  :parameters (?t - truck ?a ?b - place)\n"
         "  :duration (= ?duration 2)\n"
         "  :condition (and (at start (truck-at ?t ?a)) (over all (link ?a ?b)))\n"
         "  :effect (and (at start (not (truck-at ?t ?a))) (at end (truck-at ?t ?b))))\n"
         " (:durative-action load\n"
         "  :parameters (?c - crate ?t - truck ?p - place)\n"
         "  :duration (= ?duration 1)\n"
         "  :condition (and (at start (crate-at ?c ?p)) (over all (truck-at ?t ?p)))\n"
         "  :effect (and (at start (not (crate-at ?c ?p))) (at end (in ?c ?t)))))\n";
}

// Object names are a prefix and a number: t0, p0, c0, or as competition
// files often write them, truck-0, place-0, crate-0.
struct DepotNames {
  const char* truck = "t";
  const char* place = "p";
  const char* crate = "c";
};
const DepotNames kDashedNames{"truck-", "place-", "crate-"};

struct DepotShape {
  long trucks, places, crates;
  DepotNames names = {};
};

std::string depot_objects(const DepotShape& shape) {
  const DepotNames& names = shape.names;
  std::string text = "(define (problem p) (:domain depot)\n (:objects";
  for (long i = 0; i < shape.trucks; ++i) text += cat(" ", names.truck, n(i));
  text += " - truck\n";
  for (long i = 0; i < shape.places; ++i) text += cat(" ", names.place, n(i));
  text += " - place\n";
  for (long i = 0; i < shape.crates; ++i) text += cat(" ", names.crate, n(i));
  return text + " - crate)\n (:init\n";
}

std::string depot_goal(const DepotNames& names = {}) {
  return cat(" )\n (:goal (and (truck-at ", names.truck, "0 ", names.place, "1))))\n");
}

// `facts` initial facts, nearly all links between places (as many places as
// the square root of the facts), so that the closed world adds few statements.
std::string facts_problem(long facts, const DepotNames& names = {}) {
  DepotShape shape{2, 2, 10, names};
  while (shape.places * shape.places < facts) ++shape.places;
  std::string text = depot_objects(shape);
  const std::string place = cat(" ", names.place);
  long written = 0;
  for (long i = 0; i < shape.crates; ++i, written += 2) {
    text += cat("  (crate-at ", names.crate, n(i), place, n(i % shape.places), ") (clear ",
                names.crate, n(i), ")\n");
  }
  for (long t = 0; t < shape.trucks; ++t, ++written) {
    text += cat("  (truck-at ", names.truck, n(t), place, "0)\n");
  }
  for (long k = 0; written < facts; ++k, ++written) {
    text += cat("  (link", place, n(k / shape.places), place, n(k % shape.places), ")\n");
  }
  return text + depot_goal(names);
}

// `objects` objects, nearly all crates, with one fact each: the predicates
// over crates pair them with the few trucks and places only.
std::string objects_problem(long objects) {
  DepotShape shape{2, 4, objects - 6};
  std::string text = depot_objects(shape);
  for (long i = 0; i < shape.crates; ++i) text += cat("  (clear c", n(i), ")\n");
  text += "  (truck-at t0 p0) (truck-at t1 p1) (link p0 p1)\n";
  return text + depot_goal();
}

// `places` places on a ring: the closed world adds about places^2 statements.
std::string closed_world_problem(long places) {
  DepotShape shape{2, places, 1};
  std::string text = depot_objects(shape);
  for (long i = 0; i < places; ++i) {
    text += cat("  (link p", n(i), " p", n((i + 1) % places), ")\n");
  }
  text += "  (truck-at t0 p0) (truck-at t1 p1) (clear c0)\n";
  return text + depot_goal();
}

// ---------------------------------------------------------------- ANML inputs

std::string anml_header(long objects) {
  std::string text = "type place;\ntype truck;\ninstance truck t0, t1;\n";
  text += "fluent boolean open(place p);\nfluent place at(truck t);\n";
  text += "fluent integer load(truck t);\n";
  if (objects > 0) {
    text += "instance place ";
    for (long i = 0; i < objects; ++i) text += cat((i == 0 ? "q" : ", q"), n(i));
    text += ";\n";
  }
  return text;
}

// `statements` initial and timed statements over two trucks.
std::string anml_statements(long statements) {
  std::string text = anml_header(2);
  for (long i = 0; i < statements; ++i) {
    text += cat("[", n(i), "] load(t", n(i % 2), ") := ", n(i), ";\n");
  }
  return text + "goal [end] at(t0) == q1;\n";
}

// `fluents` fluents declared and initialised.
std::string anml_fluents(long fluents) {
  std::string text = anml_header(2);
  for (long i = 0; i < fluents; ++i) {
    text += cat("fluent integer f", n(i), ";\n[start] f", n(i), " := ", n(i), ";\n");
  }
  return text + "goal [end] at(t0) == q1;\n";
}

// `objects` places, each opened at the start.
std::string anml_objects(long objects) {
  std::string text = anml_header(objects);
  for (long i = 0; i < objects; ++i) text += cat("[start] open(q", n(i), ") := true;\n");
  return text + "goal [end] at(t0) == q1;\n";
}

// `count` actions and `count` objects.
std::string anml_actions(long count) {
  std::string text = anml_header(count);
  for (long i = 0; i < count; ++i) {
    text += cat("action go", n(i), "(truck t, place to) {\n  duration := 2;\n",
                "  [start] open(to);\n  [end] at(t) := to;\n  [end] load(t) := ", n(i), ";\n};\n");
  }
  return text + "goal [end] at(t0) == q1;\n";
}

// One statement over a flat chain of `terms` operands joined by `op`: a sum
// of ones, or a conjunction of one fluent. The reader makes one node per
// operator, each the operand of the next.
std::string anml_flat_chain(long terms, const std::string& op) {
  const bool sum = op == " + ";
  std::string text = sum ? "fluent integer x;\n[start] x := 1" : "fluent boolean g;\n[start] g";
  for (long i = 1; i < terms; ++i) text += cat(op, sum ? "1" : "g");
  return text + ";\n";
}

// ---------------------------------------------------------------- running

void report_peak(benchmark::State& state, long long peak, std::size_t text_bytes) {
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text_bytes));
}

template <typename Read>
void run_reads(benchmark::State& state, std::size_t text_bytes, Read read) {
  long long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset_peak_memory();
    const long long base = status_bytes("VmRSS");
    state.ResumeTiming();
    dravo_env env = dravo_env_new();
    read(env);
    dravo_env_destroy(env);
    peak = std::max(peak, status_bytes("VmHWM") - base);
  }
  report_peak(state, peak, text_bytes);
  state.SetComplexityN(state.range(0));
  state.counters["size"] = static_cast<double>(state.range(0));
}

void read_pddl(benchmark::State& state, const std::string& problem_text) {
  const std::string domain = write_file("domain.pddl", depot_domain());
  const std::string problem = write_file("problem.pddl", problem_text);
  run_reads(state, problem_text.size(), [&](dravo_env env) {
    dravo_problem read = dravo_parse_pddl(env, domain.c_str(), problem.c_str());
    if (read.repr == nullptr) state.SkipWithError(dravo_get_last_error_message());
    dravo_problem_destroy(read);
  });
}

void read_anml(benchmark::State& state, const std::string& text) {
  const std::string path = write_file("problem.anml", text);
  run_reads(state, text.size(), [&](dravo_env env) {
    dravo_problem read = dravo_parse_anml(env, path.c_str());
    if (read.repr == nullptr) state.SkipWithError(dravo_get_last_error_message());
    dravo_problem_destroy(read);
  });
}

void BM_PddlFacts(benchmark::State& state) {
  read_pddl(state, facts_problem(state.range(0)));
}
BENCHMARK(BM_PddlFacts)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same facts with '-' in every object's name, which the model writes '_'.
void BM_PddlDashedFacts(benchmark::State& state) {
  read_pddl(state, facts_problem(state.range(0), kDashedNames));
}
BENCHMARK(BM_PddlDashedFacts)
    ->Arg(30000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_PddlObjects(benchmark::State& state) {
  read_pddl(state, objects_problem(state.range(0)));
}
BENCHMARK(BM_PddlObjects)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The argument is the number of places; about its square of statements.
void BM_PddlClosedWorld(benchmark::State& state) {
  read_pddl(state, closed_world_problem(state.range(0)));
  state.SetComplexityN(state.range(0) * state.range(0));
  state.counters["size"] = static_cast<double>(state.range(0) * state.range(0));
}
BENCHMARK(BM_PddlClosedWorld)
    ->Arg(100)
    ->Arg(316)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_AnmlStatements(benchmark::State& state) {
  read_anml(state, anml_statements(state.range(0)));
}
BENCHMARK(BM_AnmlStatements)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_AnmlFluents(benchmark::State& state) {
  read_anml(state, anml_fluents(state.range(0)));
}
BENCHMARK(BM_AnmlFluents)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_AnmlObjects(benchmark::State& state) {
  read_anml(state, anml_objects(state.range(0)));
}
BENCHMARK(BM_AnmlObjects)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The argument is both the number of actions and of objects.
void BM_AnmlActionsTimesObjects(benchmark::State& state) {
  read_anml(state, anml_actions(state.range(0)));
}
BENCHMARK(BM_AnmlActionsTimesObjects)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_AnmlFlatSum(benchmark::State& state) {
  read_anml(state, anml_flat_chain(state.range(0), " + "));
}
BENCHMARK(BM_AnmlFlatSum)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_AnmlFlatConjunction(benchmark::State& state) {
  read_anml(state, anml_flat_chain(state.range(0), " and "));
}
BENCHMARK(BM_AnmlFlatConjunction)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One identifier (or one comment line) of the given number of bytes; the
// readers refuse or accept it, but must not take long over it.
std::string long_name(long bytes) {
  return cat("x", std::string(static_cast<std::size_t>(bytes) - 1, 'a'));
}

void BM_AnmlLongIdentifier(benchmark::State& state) {
  const std::string text = cat("type ", long_name(state.range(0)), ";\n");
  const std::string path = write_file("long.anml", text);
  run_reads(state, text.size(),
            [&](dravo_env env) { dravo_problem_destroy(dravo_parse_anml(env, path.c_str())); });
}
BENCHMARK(BM_AnmlLongIdentifier)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_PddlLongIdentifier(benchmark::State& state) {
  const std::string domain = write_file("domain.pddl", depot_domain());
  const std::string text =
      cat("(define (problem ", long_name(state.range(0)), ") (:domain depot)",
          " (:objects t0 - truck p0 p1 - place) (:init) (:goal (link p0 p1)))\n");
  const std::string problem = write_file("long.pddl", text);
  run_reads(state, text.size(), [&](dravo_env env) {
    dravo_problem_destroy(dravo_parse_pddl(env, domain.c_str(), problem.c_str()));
  });
}
BENCHMARK(BM_PddlLongIdentifier)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_PddlLongComment(benchmark::State& state) {
  const std::string domain = write_file("domain.pddl", depot_domain());
  const std::string text = cat(";", long_name(state.range(0)), "\n", objects_problem(10));
  const std::string problem = write_file("comment.pddl", text);
  run_reads(state, text.size(), [&](dravo_env env) {
    dravo_problem_destroy(dravo_parse_pddl(env, domain.c_str(), problem.c_str()));
  });
}
BENCHMARK(BM_PddlLongComment)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A plan of `steps` steps of the ANML actions problem, times rising in
// thirds so that every start time is a fraction.
void BM_PlanRead(benchmark::State& state) {
  const std::string problem_path = write_file("plan_problem.anml", anml_actions(10));
  std::string plan;
  for (long i = 0; i < state.range(0); ++i) {
    plan += cat(n(i), "/3: go", n(i % 10), "(t", n(i % 2), ", q", n(i % 10), ") [2]\n");
  }
  const std::string plan_path = write_file("plan.txt", plan);
  run_reads(state, plan.size(), [&](dravo_env env) {
    dravo_problem problem = dravo_parse_anml(env, problem_path.c_str());
    dravo_ttplan read = dravo_parse_ttplan(problem, plan_path.c_str());
    if (read.repr == nullptr) state.SkipWithError(dravo_get_last_error_message());
    dravo_ttplan_destroy(read);
    dravo_problem_destroy(problem);
  });
}
BENCHMARK(BM_PlanRead)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Read the closed-world problem, then time the environment's destruction
// alone, and report it as a share of the whole.
void BM_TeardownShare(benchmark::State& state) {
  const std::string domain = write_file("domain.pddl", depot_domain());
  const std::string problem = write_file("problem.pddl", closed_world_problem(state.range(0)));
  double build_seconds = 0, teardown_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    dravo_env env = dravo_env_new();
    dravo_problem_destroy(dravo_parse_pddl(env, domain.c_str(), problem.c_str()));
    const auto built = std::chrono::steady_clock::now();
    dravo_env_destroy(env);
    const auto end = std::chrono::steady_clock::now();
    build_seconds += std::chrono::duration<double>(built - start).count();
    teardown_seconds += std::chrono::duration<double>(end - built).count();
  }
  state.counters["teardown_share"] = teardown_seconds / build_seconds;
}
BENCHMARK(BM_TeardownShare)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
