// Creating and releasing many interned model objects, as a grounder does, and
// enumerating the ground fluents of a problem.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"

namespace {

using dravo::Environment;
using dravo::Node;
using dravo::model::ActionImpl;

// `count` ground actions, each with a start condition and an end effect over
// its own ground fluent, all held and then released together. Registration and
// deregistration are hash operations, so no step grows with the count; the
// measured time per action still rises with it (about tenfold from 1,000 to
// 100,000 on a loaded machine), as the registries and nodes outgrow the
// caches and every fresh page is paid for.
void BM_GroundActionsCreateAndRelease(benchmark::State& state) {
  Environment env;
  auto& mf = *env.model_factory;
  auto& ef = env.expression_factory;
  const auto count = static_cast<std::size_t>(state.range(0));
  auto fluent = mf.make_fluent("at", mf.make_boolean_type(), {},
                               {std::make_shared<dravo::model::ParameterImpl>(
                                   "i", mf.make_integer_type(0, dravo::integer(count)))});
  std::vector<Node*> conditions;
  std::vector<Node*> effects;
  for (std::size_t i = 0; i < count; ++i) {
    Node* at = ef.make_fluent_reference(fluent, {ef.make_integer_constant(dravo::integer(i))});
    conditions.push_back(
        ef.make_temporal_expression(ef.make_point_interval(ef.make_start_anchor()), at));
    effects.push_back(
        ef.make_temporal_expression(ef.make_point_interval(ef.make_end_anchor()),
                                    ef.make_assign(at, ef.make_boolean_constant(false))));
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("move_" + std::to_string(i));

  for (auto _ : state) {
    std::vector<std::shared_ptr<ActionImpl>> actions;
    actions.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      actions.push_back(mf.make_action(names[i], {}, false, {}, {conditions[i], effects[i]}, {}));
    }
    benchmark::DoNotOptimize(actions.data());
    actions.clear();  // every action leaves the registry
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_GroundActionsCreateAndRelease)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Asking again for a known action: one hash lookup and a discarded candidate.
void BM_ActionInterningHit(benchmark::State& state) {
  Environment env;
  auto& mf = *env.model_factory;
  auto held = mf.make_action("wait", {}, false, {}, {}, {});
  for (auto _ : state) benchmark::DoNotOptimize(mf.make_action("wait", {}, false, {}, {}, {}));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ActionInterningHit);

// All ground fluents of at(Robot, Location) with `n` robots and `n` locations.
void BM_AllGroundFluents(benchmark::State& state) {
  Environment env;
  auto& mf = *env.model_factory;
  const int n = static_cast<int>(state.range(0));
  auto robot = mf.make_user_type("Robot");
  auto location = mf.make_user_type("Location");
  std::vector<std::shared_ptr<dravo::model::InstanceImpl>> objects;
  for (int i = 0; i < n; ++i) {
    std::string index = std::to_string(i);
    objects.push_back(mf.make_instance(std::string("r").append(index), robot));
    objects.push_back(mf.make_instance(std::string("l").append(index), location));
  }
  auto at = mf.make_fluent("at", mf.make_boolean_type(), {},
                           {std::make_shared<dravo::model::ParameterImpl>("r", robot),
                            std::make_shared<dravo::model::ParameterImpl>("l", location)});
  auto problem = mf.make_problem_instance({}, {at}, {}, objects, {robot, location}, {}, {}, {});
  for (auto _ : state) benchmark::DoNotOptimize(problem->all_ground_fluents(true));
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_AllGroundFluents)->Arg(30)->Arg(300);

}  // namespace
