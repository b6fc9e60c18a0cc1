// Rational arithmetic as the planners use it: sums of times, comparisons and
// decimal rounding of fractions with growing denominators.

#include <benchmark/benchmark.h>

#include "core/numbers.hpp"

namespace {

using dravo::integer;
using dravo::rational;

void BM_RationalSumOfFractions(benchmark::State& state) {
  const long terms = state.range(0);
  for (auto _ : state) {
    rational sum;
    // Adds 1/1 + 1/2 + ... + 1/terms, so the denominators grow with every term and each addition
    // works on larger integers.
    for (long i = 1; i <= terms; ++i) sum += rational(integer(1), integer(i));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * terms);
}
BENCHMARK(BM_RationalSumOfFractions)->Arg(16)->Arg(256);

void BM_RationalCompare(benchmark::State& state) {
  // The two values are close, so the comparison cannot be settled from their integer parts:
  // 355/113 is below 22/7.
  const rational a(integer(355), integer(113));
  const rational b(integer(22), integer(7));
  for (auto _ : state) benchmark::DoNotOptimize(a < b);
}
BENCHMARK(BM_RationalCompare);

void BM_DecimalText(benchmark::State& state) {
  // The fraction part .0625 is 1/16, so the text has an exact rational value.
  for (auto _ : state) benchmark::DoNotOptimize(dravo::rational_from_string("1234.0625"));
}
BENCHMARK(BM_DecimalText);

void BM_RoundToDigits(benchmark::State& state) {
  // One third has no finite decimal form, so the requested number of digits decides how far the
  // rounding must go.
  const rational third(integer(1), integer(3));
  const auto digits = static_cast<unsigned long>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(dravo::round(third, digits));
}
BENCHMARK(BM_RoundToDigits)->Arg(2)->Arg(50);

}  // namespace
