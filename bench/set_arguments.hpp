// The command line of the benchmark programs that take `[NUMBER [SET...]]`
// (a budget or a bound, then temporal competition sets), which are not Google
// Benchmark programs: --benchmark_list_tests lists the sets they would run,
// as a sweep over every bench_* program asks of each.

#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace dravo::bench {

struct SetArguments {
  double number;
  std::vector<std::string> sets;
};

// The arguments, or nothing when the program is to end at once with
// `exit_code` (a listing, the usage, or a line on what is wrong).
inline std::optional<SetArguments> read_set_arguments(int argc, char** argv, SetArguments defaults,
                                                      const char* usage, int& exit_code) {
  SetArguments read = defaults;
  const std::string first = argc > 1 ? argv[1] : "";
  if (first.rfind("--benchmark_list_tests", 0) == 0) {
    for (const std::string& set : defaults.sets) std::printf("%s\n", set.c_str());
    exit_code = 0;
    return std::nullopt;
  }
  if (first == "-h" || first == "--help") {
    std::printf("usage: %s %s\n", argv[0], usage);
    exit_code = 0;
    return std::nullopt;
  }
  if (argc > 1) {
    char* end = nullptr;
    read.number = std::strtod(argv[1], &end);
    if (first.empty() || *end != '\0' || !(read.number > 0)) {
      std::fprintf(stderr, "%s: a positive number expected, not '%s' (usage: %s %s)\n", argv[0],
                   argv[1], argv[0], usage);
      exit_code = 2;
      return std::nullopt;
    }
  }
  if (argc > 2) read.sets.assign(argv + 2, argv + argc);
  return read;
}

}  // namespace dravo::bench
