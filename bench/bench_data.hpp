// The competition instances the benchmarks read (bench/data, see its
// README.md), and a main for the benchmark programs that read them: a
// program whose data is missing says so in one line instead of aborting.

#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace dravo::bench {

// The folder of the temporal competition set `name`.
inline std::string temporal_set(const std::string& name) {
  return std::string(DRAVO_BENCH_DATA) + "/temporal/" + name;
}

// Whether the temporal sets are at hand; if not, one line on stderr says so.
inline bool temporal_sets_present(const char* program) {
  const std::string folder = std::string(DRAVO_BENCH_DATA) + "/temporal";
  if (std::filesystem::is_directory(folder)) return true;
  std::fprintf(stderr, "%s: no competition instances in %s\n", program, folder.c_str());
  return false;
}

// The main of a Google Benchmark program over the temporal sets.
inline int run_benchmarks_on_temporal_sets(int argc, char** argv) {
  if (!temporal_sets_present(argv[0])) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace dravo::bench
