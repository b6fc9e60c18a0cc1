// Plan validation over a generated family: n items worked one after the other
// by one worker, each work needing the worker throughout and the item's
// previous one done, so a plan of n steps holds 3n events plus n goals, and
// every event scans the open durative conditions. One validator per plan, as
// the C interface builds it.

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "model/problem_instance.hpp"
#include "parsers/anml_parser.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"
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

}  // namespace
}  // namespace dravo
