// Node creation (hash-consing misses and hits) and full walks over a large
// graph.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/environment.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_identity.hpp"

namespace {

using dravo::Environment;
using dravo::Node;
using dravo::model::ExpressionFactory;

// A grid of comparisons over sums of leaves: `size` rows of shared sums, so
// that many parents share children as parsed problems do.
// A walk does constant work per node, but its memo and the nodes it visits
// outgrow the caches: time per node rises with the size (exponent 1.2 to 1.6
// between the two sizes on a loaded machine), without any quadratic step.
Node* build_graph(ExpressionFactory& f, int size) {
  std::vector<Node*> leaves;
  for (int i = 0; i < size; ++i) {
    leaves.push_back(f.make_unresolved_symbol("v", {f.make_integer_constant(i)}));
  }
  std::vector<Node*> conditions;
  for (int i = 0; i + 2 < size; ++i) {
    Node* sum = f.make_plus({leaves[i], leaves[i + 1], leaves[i + 2]});
    conditions.push_back(f.make_le(sum, f.make_times(leaves[i], f.make_integer_constant(2))));
  }
  return f.make_and(conditions);
}

// Every node new: one lookup, one allocation and one insertion each.
void BM_NodeCreationMiss(benchmark::State& state) {
  Environment env;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ExpressionFactory f(env);
    Node* leaf = f.make_boolean_constant(true);
    Node* acc = leaf;
    for (int i = 0; i < count; ++i) acc = f.make_and(acc, leaf);
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NodeCreationMiss)->Arg(1 << 10)->Arg(1 << 16);

// Every node known already: one lookup each, nothing allocated.
void BM_NodeCreationHit(benchmark::State& state) {
  Environment env;
  ExpressionFactory f(env);
  const int count = static_cast<int>(state.range(0));
  Node* leaf = f.make_boolean_constant(true);
  Node* acc = leaf;
  for (int i = 0; i < count; ++i) acc = f.make_and(acc, leaf);
  for (auto _ : state) {
    Node* again = leaf;
    for (int i = 0; i < count; ++i) again = f.make_and(again, leaf);
    benchmark::DoNotOptimize(again);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NodeCreationHit)->Arg(1 << 10)->Arg(1 << 16);

// Interned leaves: a payload cache lookup before the node store.
void BM_IntegerLeafHit(benchmark::State& state) {
  Environment env;
  ExpressionFactory f(env);
  for (int i = 0; i < 1000; ++i) f.make_integer_constant(i);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(f.make_integer_constant(i));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_IntegerLeafHit);

template <typename Walker>
void walk_graph(benchmark::State& state) {
  Environment env;
  ExpressionFactory& f = env.expression_factory;
  Node* root = build_graph(f, static_cast<int>(state.range(0)));
  // A first walk creates the nodes a rewriting walker builds (the sums become
  // chains); the timed walks then measure traversal, memo and store lookups.
  Walker{env}(root);
  for (auto _ : state) {
    Walker walker(env);
    benchmark::DoNotOptimize(&walker(root));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(f.node_count()));
}

void BM_WalkIdentity(benchmark::State& state) {
  walk_graph<dravo::model::ExpressionIdentity>(state);
}
BENCHMARK(BM_WalkIdentity)->Arg(1 << 12)->Arg(1 << 16);

void BM_WalkFreeVars(benchmark::State& state) {
  walk_graph<dravo::model::ExpressionFreeVars>(state);
}
BENCHMARK(BM_WalkFreeVars)->Arg(1 << 12);

struct ContainsTime : dravo::model::CheckContainsWalker {
  explicit ContainsTime(Environment& env) : CheckContainsWalker(env, dravo::TIME_ANCHOR) {}
};

void BM_WalkContains(benchmark::State& state) {
  walk_graph<ContainsTime>(state);
}
BENCHMARK(BM_WalkContains)->Arg(1 << 12)->Arg(1 << 16);

}  // namespace
