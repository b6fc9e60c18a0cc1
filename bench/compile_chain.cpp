// The forward planner's compile chain over a problem that is mostly initial
// values, as a competition instance whose closed initial state lists every
// false atom: N/2 objects, two unary predicates with an initial value for
// each object, and one durative action. Every step of the chain
// copies or reads the statements, so the whole chain should stay linear in N
// (the complexity fit is over N = initial values).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "compilers/consumer_chains.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"

namespace {

using dravo::Environment;
using dravo::Node;

std::shared_ptr<dravo::model::ProblemInstanceImpl> initial_values(Environment& env, int count) {
  auto& mf = *env.model_factory;
  auto& ef = env.expression_factory;
  auto thing = mf.make_user_type("thing");
  auto marked = mf.make_fluent("marked", mf.make_boolean_type(), {},
                               {std::make_shared<dravo::model::ParameterImpl>("t", thing)});
  auto done = mf.make_fluent("done", mf.make_boolean_type(), {},
                             {std::make_shared<dravo::model::ParameterImpl>("t", thing)});
  Node* at_start = ef.make_point_interval(ef.make_start_anchor());
  Node* at_end = ef.make_point_interval(ef.make_end_anchor());
  std::vector<std::shared_ptr<dravo::model::InstanceImpl>> objects;
  std::vector<Node*> statements;
  for (int i = 0; i < count; ++i) {
    objects.push_back(mf.make_instance(std::string("t").append(std::to_string(i)), thing));
    Node* object = ef.make_instance_reference(objects.back());
    statements.push_back(ef.make_temporal_expression(
        at_start, ef.make_assign(ef.make_fluent_reference(marked, {object}),
                                 ef.make_boolean_constant(i % 2 == 0))));
    statements.push_back(ef.make_temporal_expression(
        at_start,
        ef.make_assign(ef.make_fluent_reference(done, {object}), ef.make_boolean_constant(false))));
  }
  statements.push_back(ef.make_temporal_expression(
      at_end, ef.make_fluent_reference(done, {ef.make_instance_reference(objects[0])})));
  // The action's parameter ranges over one object of its own type, so that
  // grounding makes one action and the chain's cost is the statements'.
  auto slot = mf.make_user_type("slot");
  objects.push_back(mf.make_instance("s0", slot));
  auto s = std::make_shared<dravo::model::ParameterImpl>("s", slot);
  Node* first = ef.make_instance_reference(objects[0]);
  auto finish = mf.make_action(
      "finish", {}, false, {s},
      {ef.make_temporal_expression(at_start, ef.make_fluent_reference(marked, {first})),
       ef.make_temporal_expression(at_end, ef.make_assign(ef.make_fluent_reference(done, {first}),
                                                          ef.make_boolean_constant(true))),
       ef.make_equals(ef.make_duration_anchor(), ef.make_integer_constant(dravo::integer(1)))},
      {});
  return mf.make_problem_instance({finish}, {marked, done}, {}, objects, {thing, slot}, statements,
                                  {}, {});
}

// Each run compiles in a new environment, so that no run finds the nodes of
// an earlier one already made.
void BM_TemporalPlannerChain(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto env = std::make_unique<Environment>();
      auto problem = initial_values(*env, count);
      state.ResumeTiming();
      auto chain = dravo::model::temporal_planner_chain(problem, false);
      benchmark::DoNotOptimize(chain.problem().get());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2 * count);
  state.SetComplexityN(2 * count);
}
BENCHMARK(BM_TemporalPlannerChain)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
