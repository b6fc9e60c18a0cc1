// Evaluations per second of the temporal planner's heuristics on competition
// instances, over the states a short breadth-first walk from the initial state
// meets (every action opening and every pending event, a few levels deep), so
// running actions at every stage are among them. Also times the set-up
// (relaxation, classical actions, the useful-action analysis).
//
// The walk opens only actions that the initial state does not rule out, in
// the order of their statements' text, not of their names: ground actions are
// numbered in the order they are kept, so leaving out one that can never be
// applied renames others, and must change neither the states met nor their
// order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.hpp"
#include "compilers/static_facts.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_text.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "planners/temporal/heuristic.hpp"

namespace dravo::bench {
namespace {

using tp::ftp::SearchState;

class Planner : public tp::ftp::FtpPlanner {
 public:
  using FtpPlanner::FtpPlanner;
  using FtpPlanner::heuristics;
  using FtpPlanner::initialize_heuristic;
};

// The ground problem's actions that may ever be applied, ordered by the
// sorted texts of their statements.
std::vector<std::shared_ptr<model::ActionImpl>> in_statement_order(
    Environment& env, const model::ProblemInstanceImpl& problem) {
  model::StaticFacts facts(env.expression_factory, problem);
  std::vector<std::pair<std::vector<std::string>, std::shared_ptr<model::ActionImpl>>> keyed;
  for (const auto& [name, action] : problem.actions) {
    if (!model::StaticConditions(env.expression_factory, facts, *action, {}).may_hold({})) {
      continue;
    }
    std::vector<std::string> texts;
    for (Node* statement : action->expressions) texts.push_back(expression_text(statement));
    std::sort(texts.begin(), texts.end());
    keyed.emplace_back(std::move(texts), action);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<model::ActionImpl>> actions;
  for (auto& entry : keyed) actions.push_back(std::move(entry.second));
  return actions;
}

// The planner of a competition instance, its heuristic set up.
std::unique_ptr<Planner> set_up(Environment& env, const std::string& domain,
                                const std::string& heuristic, int number) {
  const std::string dir = temporal_set(domain);
  env.configuration.set_value("ftp-heuristic", std::vector<std::string>{heuristic});
  auto planner = std::make_unique<Planner>(
      env,
      parse_pddl_files(env, dir + "/domain.pddl",
                       dir + "/instance-" + std::to_string(number) + ".pddl"),
      Planner::CustomHeuristic{});
  planner->initialize_heuristic();
  return planner;
}

struct Instance {
  Instance(const std::string& domain, const std::string& heuristic, int number) {
    planner = set_up(env, domain, heuristic, number);
    model::ExpressionFreeVars free_vars(env);
    const auto actions = in_statement_order(env, *planner->problem());
    states.emplace_back(planner->initial_state<double>());
    for (std::size_t next = 0; next < states.size() && states.size() < 400; ++next) {
      SearchState<double>* s = states[next].get();
      std::vector<std::unique_ptr<SearchState<double>>> children;
      for (const auto& list : s->todo) {
        if (!list.empty())
          children.push_back(planner->get_new_state(s, list.front(), free_vars, false));
      }
      for (const auto& action : actions) {
        children.push_back(planner->get_new_state(s, action, free_vars, false));
      }
      for (auto& child : children) {
        if (child) states.push_back(std::move(child));
      }
    }
  }
  Environment env;
  std::unique_ptr<Planner> planner;
  std::vector<std::unique_ptr<SearchState<double>>> states;
};

void BM_Evaluate(benchmark::State& state, const std::string& domain, const std::string& heuristic,
                 int number = 1) {
  Instance instance(domain, heuristic, number);
  auto& h = *instance.planner->heuristics.at(0);
  // A checksum of the values, weighted by the state's place: equal before
  // and after a change that must not change them.
  double total = 0;
  for (std::size_t i = 0; i < instance.states.size(); ++i) {
    total += static_cast<double>(i + 1) * h(*instance.states[i]);
  }
  // The additive value is timed as evaluated: the values it keeps by state
  // (value_memo.hpp) would answer every round after the first.
  auto* additive = heuristic == "hadd" ? dynamic_cast<tp::HAdd*>(&h) : nullptr;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto& s = *instance.states[next];
    benchmark::DoNotOptimize(additive ? (*additive)(s, false) : h(s));
    next = (next + 1) % instance.states.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["states"] = static_cast<double>(instance.states.size());
  state.counters["h_checksum"] = total;
}

// The additive value as the search asks for it, every state met before: what
// a look-up in its memo costs (the key, its hash, the probe), no evaluation.
void BM_LookUp(benchmark::State& state, const std::string& domain) {
  Instance instance(domain, "hadd", 1);
  auto& h = *instance.planner->heuristics.at(0);
  for (const auto& s : instance.states) h(*s);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(h(*instance.states[next]));
    next = (next + 1) % instance.states.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_LookUp, matchcellar, "matchcellar-2011")->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_LookUp, crewplanning, "crewplanning-2008")->Unit(benchmark::kNanosecond);

void BM_SetUp(benchmark::State& state, const std::string& domain, const std::string& heuristic) {
  Instance instance(domain, heuristic, 1);
  for (auto _ : state) instance.planner->initialize_heuristic();
}

// Everything before the search: reading, the compiler chain with the
// grounder, the event tables and the heuristic's set-up, in a new environment
// each time (its destruction included).
void BM_PlannerSetUp(benchmark::State& state, const std::string& domain) {
  for (auto _ : state) {
    auto env = std::make_unique<Environment>();
    benchmark::DoNotOptimize(set_up(*env, domain, "hadd", 1).get());
  }
}
BENCHMARK_CAPTURE(BM_PlannerSetUp, pegsol, "pegsol-2008")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlannerSetUp, parking, "parking-2011")->Unit(benchmark::kMillisecond);

#define DRAVO_HEURISTIC_BENCH(id, domain, h)                                           \
  BENCHMARK_CAPTURE(BM_Evaluate, id##_##h, domain, #h)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_CAPTURE(BM_SetUp, id##_##h, domain, #h)->Unit(benchmark::kMillisecond)

DRAVO_HEURISTIC_BENCH(matchcellar, "matchcellar-2011", hadd);
DRAVO_HEURISTIC_BENCH(matchcellar, "matchcellar-2011", hff);
DRAVO_HEURISTIC_BENCH(matchcellar, "matchcellar-2011", hmax);
DRAVO_HEURISTIC_BENCH(matchcellar, "matchcellar-2011", hlandmarks);
DRAVO_HEURISTIC_BENCH(satellite, "satellite-time-simple", hadd);
DRAVO_HEURISTIC_BENCH(satellite, "satellite-time-simple", hmax);
DRAVO_HEURISTIC_BENCH(satellite, "satellite-time-simple", hlandmarks);
// Instance 4: about 180 successors per state, most of the search's time.
BENCHMARK_CAPTURE(BM_Evaluate, satellite4_hadd, "satellite-time-simple", "hadd", 4)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Evaluate, satellite4_hff, "satellite-time-simple", "hff", 4)
    ->Unit(benchmark::kMicrosecond);
// pegsol-2008: most ground jumps can never be applied, and the tens of
// thousands of static facts keep a slot each that no condition reads.
DRAVO_HEURISTIC_BENCH(pegsol, "pegsol-2008", hadd);
DRAVO_HEURISTIC_BENCH(crewplanning, "crewplanning-2008", hadd);
DRAVO_HEURISTIC_BENCH(crewplanning, "crewplanning-2008", hff);
DRAVO_HEURISTIC_BENCH(crewplanning, "crewplanning-2008", hmax);
DRAVO_HEURISTIC_BENCH(crewplanning, "crewplanning-2008", hlandmarks);

}  // namespace
}  // namespace dravo::bench

int main(int argc, char** argv) {
  return dravo::bench::run_benchmarks_on_temporal_sets(argc, argv);
}
