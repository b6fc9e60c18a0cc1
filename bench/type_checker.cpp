// Type-checking a large expression graph: each distinct node is typed once,
// so the time per node must stay flat as the graph grows (the reported
// complexity should be linear in the number of nodes).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/type_checker.hpp"

namespace {

using dravo::Environment;
using dravo::integer;
using dravo::Node;

// The statements and the fluent they apply (expressions refer to it weakly).
struct Statements {
  std::shared_ptr<dravo::model::FluentImpl> level;
  Node* root;
};

// Conditions and effects over `size` ground applications of one bounded
// numeric fluent, sharing subexpressions the way grounded actions do. No
// expression raises a bound warning, so repeated checks leave the warnings
// list alone.
Statements build_statements(Environment& env, int size) {
  auto& mf = *env.model_factory;
  auto& ef = env.expression_factory;
  auto index = std::make_shared<dravo::model::ParameterImpl>("i", mf.make_integer_type(0, size));
  auto level = mf.make_fluent("level", mf.make_integer_type(0, 100), {}, {index});
  std::vector<Node*> applications;
  for (int i = 0; i < size; ++i) {
    applications.push_back(ef.make_fluent_reference(level, {ef.make_integer_constant(i)}));
  }
  Node* all = ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor());
  Node* at_end = ef.make_point_interval(ef.make_end_anchor());
  std::vector<Node*> statements;
  for (int i = 0; i + 2 < size; ++i) {
    Node* sum = ef.make_plus({applications[i], applications[i + 1], ef.make_integer_constant(1)});
    Node* limit = ef.make_times(applications[i + 2], ef.make_integer_constant(2));
    Node* condition =
        ef.make_and(ef.make_le(sum, limit), ef.make_not(ef.make_equals(applications[i], limit)));
    statements.push_back(ef.make_temporal_expression(all, condition));
    statements.push_back(
        ef.make_temporal_expression(at_end, ef.make_assign(applications[i], applications[i + 1])));
  }
  return {level, ef.make_forall({}, statements)};
}

void BM_TypeCheckGraph(benchmark::State& state) {
  Environment env;
  const Statements statements = build_statements(env, static_cast<int>(state.range(0)));
  Node* root = statements.root;
  // A first check creates the bounded types the checker asks the model factory for.
  env.type_checker(root);
  const auto nodes = static_cast<long>(env.expression_factory.node_count());
  for (auto _ : state) {
    dravo::model::ExpressionTypeChecker checker(env);
    benchmark::DoNotOptimize(checker(root).get());
  }
  state.SetItemsProcessed(state.iterations() * nodes);
  state.SetComplexityN(nodes);
}
BENCHMARK(BM_TypeCheckGraph)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN);

// The environment's checker on an expression it has typed already: one memo lookup.
void BM_TypeCheckKnownExpression(benchmark::State& state) {
  Environment env;
  const Statements statements = build_statements(env, 1 << 12);
  Node* root = statements.root;
  env.type_checker(root);
  for (auto _ : state) benchmark::DoNotOptimize(env.type_checker(root).get());
}
BENCHMARK(BM_TypeCheckKnownExpression);

}  // namespace
