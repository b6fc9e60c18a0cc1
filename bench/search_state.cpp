// Search states as the planners use them for every generated successor:
// hashing and comparing states for the closed set, copying a parent and
// overriding a few values, and evaluating a condition and an effect value
// against a state with a freshly built evaluator.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"
#include "plans/expression_evaluator.hpp"
#include "plans/search_state.hpp"

namespace dravo {
namespace {

// A problem-shaped state: one Boolean fluent at(o) and one integer fluent
// fuel(o) per object, so 2 * count slots.
class StateSetup {
 public:
  explicit StateSetup(long count) {
    model::ModelFactory& mf = *env.model_factory;
    thing = mf.make_user_type("Thing");
    auto parameter = std::make_shared<model::ParameterImpl>("o", thing);
    at = mf.make_fluent("at", mf.make_boolean_type(), {}, {parameter});
    fuel = mf.make_fluent("fuel", mf.make_integer_type(0, 100), {},
                          {std::make_shared<model::ParameterImpl>("o", thing)});
    for (long i = 0; i < count; ++i) {
      objects.push_back(mf.make_instance(std::string("o").append(std::to_string(i)), thing));
      Node* object = ef.make_instance_reference(objects.back());
      index[ef.make_fluent_reference(at, {object})] = index.size();
      index[ef.make_fluent_reference(fuel, {object})] = index.size();
      object_refs.push_back(object);
    }
    state = std::make_unique<SearchState>(index.size(), 1);
    for (long i = 0; i < count; ++i) {
      state->set_value(index, at_ref(i), ef.make_boolean_constant(i % 2 == 0));
      state->set_value(index, fuel_ref(i), ef.make_integer_constant(integer(i % 100)));
    }
  }

  Node* at_ref(long i) { return ef.make_fluent_reference(at, {object_refs[i]}); }
  Node* fuel_ref(long i) { return ef.make_fluent_reference(fuel, {object_refs[i]}); }

  Environment env;
  model::ExpressionFactory& ef = env.expression_factory;
  // Expressions and parameters refer to these weakly.
  std::shared_ptr<model::UserTypeImpl> thing;
  std::vector<std::shared_ptr<model::InstanceImpl>> objects;
  std::shared_ptr<model::FluentImpl> at;
  std::shared_ptr<model::FluentImpl> fuel;
  std::vector<Node*> object_refs;
  FluentIndex index;
  std::unique_ptr<SearchState> state;
};

void BM_StateHash(benchmark::State& run) {
  StateSetup setup(run.range(0));
  for (auto _ : run) benchmark::DoNotOptimize(setup.state->hash());
  run.SetItemsProcessed(run.iterations() * run.range(0) * 2);
}
BENCHMARK(BM_StateHash)->Arg(50)->Arg(500)->Arg(5000);

void BM_StateEquality(benchmark::State& run) {
  StateSetup setup(run.range(0));
  const SearchState copy = *setup.state;
  for (auto _ : run) benchmark::DoNotOptimize(copy == *setup.state);
  run.SetItemsProcessed(run.iterations() * run.range(0) * 2);
}
BENCHMARK(BM_StateEquality)->Arg(50)->Arg(500)->Arg(5000);

// A successor: copy the parent, apply a two-value effect, look it up in a
// closed set of 1,000 states.
void BM_SuccessorAgainstClosedSet(benchmark::State& run) {
  StateSetup setup(run.range(0));
  std::unordered_set<SearchState, SearchStateHash, SearchStateEquality> closed;
  for (long i = 0; i < 1000; ++i) {
    SearchState other = *setup.state;
    other.override_value(setup.index, setup.fuel_ref(i % run.range(0)),
                         setup.ef.make_integer_constant(integer(100 + i)));
    closed.insert(other);
  }
  Node* moved = setup.ef.make_boolean_constant(true);
  Node* spent = setup.ef.make_integer_constant(7);
  for (auto _ : run) {
    SearchState successor = *setup.state;
    successor.override_value(setup.index, setup.at_ref(1), moved);
    successor.override_value(setup.index, setup.fuel_ref(1), spent);
    benchmark::DoNotOptimize(closed.count(successor));
  }
}
BENCHMARK(BM_SuccessorAgainstClosedSet)->Arg(50)->Arg(500);

// A precondition over n objects, (at(o) and fuel(o) >= 3) for each,
// evaluated by a new evaluator per state as the planners do.
void BM_EvaluateCondition(benchmark::State& run) {
  StateSetup setup(200);
  model::ExpressionFactory& ef = setup.ef;
  Node* three = ef.make_integer_constant(3);
  std::vector<Node*> conjuncts;
  for (long i = 0; i < run.range(0); ++i) {
    conjuncts.push_back(ef.make_and(setup.at_ref(2 * i), ef.make_ge(setup.fuel_ref(2 * i), three)));
  }
  Node* condition = ef.make_and(conjuncts);
  for (auto _ : run) {
    ExpressionEvaluator evaluator(setup.env, setup.index, *setup.state);
    benchmark::DoNotOptimize(evaluator(condition));
  }
  run.SetItemsProcessed(run.iterations() * run.range(0));
}
BENCHMARK(BM_EvaluateCondition)->Arg(1)->Arg(10)->Arg(100);

// The value of an effect, fuel(o) - 1, and writing it into a successor.
void BM_EvaluateAndApplyEffect(benchmark::State& run) {
  StateSetup setup(200);
  Node* target = setup.fuel_ref(7);
  Node* value = setup.ef.make_minus(target, setup.ef.make_integer_constant(1));
  for (auto _ : run) {
    ExpressionEvaluator evaluator(setup.env, setup.index, *setup.state);
    SearchState successor = *setup.state;
    successor.override_value(setup.index, target, evaluator(value));
    benchmark::DoNotOptimize(successor.hash());
  }
}
BENCHMARK(BM_EvaluateAndApplyEffect);

}  // namespace
}  // namespace dravo
