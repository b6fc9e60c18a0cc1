// Splitting ground actions into duration variants: the empty-condition
// compiler and the partial-order compiler over N generated actions with
// conditions over [start, end], [start + 2, end] and (start + 1, end - 1),
// duration between 1 and 10 and effects at start + 1 and end - 2. Every
// action is split, so the time per action must stay flat in N (reported as
// the complexity fit).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "compilers/empty_conditions_compiler.hpp"
#include "compilers/partial_order_compiler.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/model_factory.hpp"

namespace {

using dravo::Environment;
using dravo::Node;

// Each of the `count` actions gets its own fluent, so no two actions share a condition or effect.
std::shared_ptr<dravo::model::ProblemInstanceImpl> ground_actions(Environment& env, int count) {
  auto& mf = *env.model_factory;
  auto& ef = env.expression_factory;
  Node* start = ef.make_start_anchor();
  Node* end = ef.make_end_anchor();
  Node* d = ef.make_duration_anchor();
  auto number = [&](int n) { return ef.make_integer_constant(dravo::integer(n)); };
  std::vector<std::shared_ptr<dravo::model::FluentImpl>> fluents;
  std::vector<std::shared_ptr<dravo::model::ActionImpl>> actions;
  for (int i = 0; i < count; ++i) {
    auto fluent =
        mf.make_fluent(std::string("f").append(std::to_string(i)), mf.make_boolean_type(), {}, {});
    fluents.push_back(fluent);
    Node* f = ef.make_fluent_reference(fluent, {});
    // Wraps `body` at the single time point `t`.
    auto at = [&](Node* t, Node* body) {
      return ef.make_temporal_expression(ef.make_point_interval(t), body);
    };
    // Three conditions over closed, shifted closed and open intervals, an effect at start + 1 and
    // one at end - 2, and duration bounds 1 to 10.
    actions.push_back(mf.make_action(
        std::string("a").append(std::to_string(i)).append("_"), {}, false, {},
        {ef.make_temporal_expression(ef.make_closed_interval(start, end), f),
         ef.make_temporal_expression(ef.make_closed_interval(ef.make_plus(start, number(2)), end),
                                     f),
         ef.make_temporal_expression(
             ef.make_open_interval(ef.make_plus(start, number(1)), ef.make_minus(end, number(1))),
             f),
         at(ef.make_plus(start, number(1)), ef.make_assign(f, ef.make_boolean_constant(true))),
         at(ef.make_minus(end, number(2)), ef.make_assign(f, ef.make_boolean_constant(false))),
         ef.make_ge(d, number(1)), ef.make_le(d, number(10))},
        {}));
  }
  // Only actions and fluents are given: no objects, initial values or goals.
  return mf.make_problem_instance(actions, fluents, {}, {}, {}, {}, {}, {});
}

template <typename Compiler>
void compile(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  // Holds the action count of the last iteration's compiled problem, reported as a counter.
  std::size_t variants = 0;
  for (auto _ : state) {
    // Building the environment and the problem stays out of the timing.
    state.PauseTiming();
    {
      auto env = std::make_unique<Environment>();
      auto problem = ground_actions(*env, count);
      state.ResumeTiming();
      // The compiler's constructor does the splitting, so the timed span is its construction plus
      // reading the result's action count.
      auto compiler = std::make_unique<Compiler>(problem);
      variants = compiler->get_problem()->actions.size();
      // Timing is paused before the compiler and problem are freed, so destruction is not
      // measured.
      state.PauseTiming();
      compiler.reset();
      problem.reset();
    }
    // Timing must be running again when the iteration ends.
    state.ResumeTiming();
  }
  state.counters["variants"] = static_cast<double>(variants);
  state.SetItemsProcessed(state.iterations() * count);
  // The complexity fit is over the number of input actions, not over the variants made.
  state.SetComplexityN(count);
}

void BM_EmptyConditions(benchmark::State& state) {
  compile<dravo::model::EmptyConditionsCompiler>(state);
}
BENCHMARK(BM_EmptyConditions)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_PartialOrder(benchmark::State& state) {
  compile<dravo::model::PartialOrderCompiler>(state);
}
BENCHMARK(BM_PartialOrder)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
