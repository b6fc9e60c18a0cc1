// The state operations of the forward temporal search on a state of 1,000
// integer fluents: check of a five-atom condition, apply of a five-assignment
// conjunction, and (for the search states) a copy without one event and the
// pruning test over networks of 1,000 and 10,000 time points.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/model_factory.hpp"
#include "planners/temporal/ftp_events.hpp"
#include "planners/temporal/search_state.hpp"
#include "planners/temporal/state_operations.hpp"

namespace {

using dravo::Environment;
using dravo::Node;
using State = dravo::tp::ftp::SearchState<double>;

// Holds n integer fluents x0, x1, ... ranged 0 to 1000000, each entered in the index at its own
// position and given its position as value in the state, so x7 holds 7.
struct Fixture {
  explicit Fixture(int n_fluents) : state(n_fluents, 1, dravo::rational(1, 100)) {
    auto& mf = *env.model_factory;
    auto& ef = env.expression_factory;
    for (int i = 0; i < n_fluents; ++i) {
      declarations.push_back(mf.make_fluent(std::string("x").append(std::to_string(i)),
                                            mf.make_integer_type(0, 1000000), {}, {}));
      fluents.push_back(ef.make_fluent_reference(declarations.back(), {}));
      index.emplace(fluents.back(), i);
      // The fluent is put in the index before its value is set, since the index is passed to the
      // override with it.
      state.override_value(index, fluents.back(), ef.make_integer_constant(dravo::integer(i)));
    }
  }
  Node* number(int n) { return env.expression_factory.make_integer_constant(dravo::integer(n)); }

  Environment env;
  std::vector<std::shared_ptr<dravo::model::FluentImpl>> declarations;
  std::vector<Node*> fluents;
  dravo::FluentIndex index;
  State state;
};

// The condition is x0 >= 0, x100 >= 1, x200 >= 2, x300 >= 3 and x400 >= 4, spread over the state;
// each fluent holds its position (x100 is 100), so every atom holds.
void BM_CheckFiveAtoms(benchmark::State& bench) {
  Fixture fx(1000);
  auto& ef = fx.env.expression_factory;
  std::vector<Node*> atoms;
  for (int i = 0; i < 5; ++i) atoms.push_back(ef.make_ge(fx.fluents[i * 100], fx.number(i)));
  Node* condition = ef.make_and(atoms);
  for (auto _ : bench) {
    benchmark::DoNotOptimize(dravo::tp::check(fx.env, fx.state, condition, fx.index));
  }
}
BENCHMARK(BM_CheckFiveAtoms)->Unit(benchmark::kMicrosecond);

// Increments x1, x101, x201, x301 and x401, fluents that the five-atom condition does not read.
void BM_ApplyFiveAssignments(benchmark::State& bench) {
  Fixture fx(1000);
  auto& ef = fx.env.expression_factory;
  std::vector<Node*> assignments;
  for (int i = 0; i < 5; ++i) {
    Node* x = fx.fluents[i * 100 + 1];
    assignments.push_back(ef.make_assign(x, ef.make_plus(x, fx.number(1))));
  }
  Node* effect = ef.make_and(assignments);
  for (auto _ : bench) {
    benchmark::DoNotOptimize(dravo::tp::apply(fx.env, fx.state, effect, fx.index));
  }
}
BENCHMARK(BM_ApplyFiveAssignments)->Unit(benchmark::kMicrosecond);

// A network chaining `points` event instances, each at least 1 after the last.
struct ChainedState {
  ChainedState(Fixture& fx, int points) : state(fx.state) {
    for (int i = 0; i + 1 < points; ++i) {
      state.tn.add_le(interpreter, {&events[i % 2], i + 2}, {&events[(i + 1) % 2], i + 3}, -1.0);
    }
    state.todo = dravo::tp::ftp::TodoLists({{{&events[0], 1}, {&events[1], 2}}, {{&events[1], 3}}});
  }
  dravo::tp::Event events[2] = {
      dravo::tp::Event(dravo::tp::CONDITION, nullptr, nullptr, nullptr, 1, false, nullptr),
      dravo::tp::Event(dravo::tp::CONDITION, nullptr, nullptr, nullptr, 2, false, nullptr)};
  dravo::TNInterpreter<dravo::tp::ftp::EventInstance> interpreter;
  State state;
};

void BM_CopyWithoutEvent(benchmark::State& bench) {
  Fixture fx(1000);
  ChainedState chained(fx, static_cast<int>(bench.range(0)));
  for (auto _ : bench) {
    State copy(chained.state, &chained.events[0]);
    benchmark::DoNotOptimize(copy.todo.front().begin());
  }
}
BENCHMARK(BM_CopyWithoutEvent)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PruningTest(benchmark::State& bench) {
  Fixture fx(10);
  ChainedState chained(fx, static_cast<int>(bench.range(0)));
  // The tables are built over a problem with every part empty and a fresh fluent index, and they
  // serve only the pruning test on the chained state.
  auto problem = fx.env.model_factory->make_problem_instance({}, {}, {}, {}, {}, {}, {}, {});
  dravo::FluentIndex index;
  dravo::tp::ftp::EventTables tables(fx.env, *problem, dravo::rational(1, 100), index, {});
  // Kept from test to test, as the planner keeps it.
  dravo::tp::ftp::EffectPoints effect_points(chained.interpreter);
  for (auto _ : bench) {
    benchmark::DoNotOptimize(tables.to_prune_for_temporal_reason(
        &chained.state, effect_points, dravo::tp::ftp::OrderingRules::problems_own));
  }
}
BENCHMARK(BM_PruningTest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
