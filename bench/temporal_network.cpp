// Incremental consistency checks of the temporal network on plan-shaped
// networks of 1,000 and 10,000 points, with floating-point and exact distances:
// building a whole network constraint by constraint, and the forward planner's
// pattern of copying a state's network and adding a few constraints to it.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "plans/temporal_network.hpp"

namespace dravo {
namespace {

template <typename T>
struct Constraint {
  EventTimePoint a;
  EventTimePoint b;
  T weight;
};

EventTimePoint start_of(unsigned long action) {
  return {nullptr, 2 * action};
}
EventTimePoint end_of(unsigned long action) {
  return {nullptr, 2 * action + 1};
}

template <typename T>
T quarters(long count) {
  return static_cast<T>(rational(count) / 4);
}

const rational kEpsilon = rational(1) / 100;

// A plan of points / 2 actions with fixed durations, each started after the
// end of a random earlier action.
template <typename T>
std::vector<Constraint<T>> plan_constraints(std::size_t points) {
  std::mt19937 random(42);
  std::uniform_int_distribution<long> duration(1, 40);
  const T after = -static_cast<T>(kEpsilon);
  std::vector<Constraint<T>> constraints;
  for (unsigned long action = 0; action < points / 2; ++action) {
    const T length = quarters<T>(duration(random));
    constraints.push_back({start_of(action), end_of(action), -length});
    constraints.push_back({end_of(action), start_of(action), length});
    if (action > 0) {
      const auto before = std::uniform_int_distribution<unsigned long>(0, action - 1)(random);
      constraints.push_back({end_of(before), start_of(action), after});
    }
  }
  return constraints;
}

template <typename T>
TemporalNetwork<EventTimePoint, T> build(TNInterpreter<EventTimePoint>& interpreter,
                                         const std::vector<Constraint<T>>& constraints) {
  TemporalNetwork<EventTimePoint, T> network{kEpsilon};
  for (const auto& c : constraints) network.add_le(interpreter, c.a, c.b, c.weight);
  if (!network.consistent) throw InternalError("benchmark network is inconsistent");
  return network;
}

template <typename T>
void BM_BuildPlanNetwork(benchmark::State& state) {
  const auto constraints = plan_constraints<T>(state.range(0));
  TNInterpreter<EventTimePoint> interpreter;
  for (auto _ : state) benchmark::DoNotOptimize(build(interpreter, constraints));
  state.SetItemsProcessed(state.iterations() * constraints.size());
}

// A successor state: copy the network, add an action after the latest end.
template <typename T>
void BM_CopyAndAddAction(benchmark::State& state) {
  const std::size_t points = state.range(0);
  TNInterpreter<EventTimePoint> interpreter;
  const auto network = build(interpreter, plan_constraints<T>(points));
  const unsigned long action = points / 2;
  const T length = quarters<T>(10), after = -static_cast<T>(kEpsilon);
  for (auto _ : state) {
    auto successor = network;
    successor.add_le(interpreter, start_of(action), end_of(action), -length);
    successor.add_le(interpreter, end_of(action), start_of(action), length);
    successor.add_le(interpreter, end_of(action - 1), start_of(action), after);
    benchmark::DoNotOptimize(successor.consistent);
  }
}

// The worst case of a check: pushing the first action of a chain later
// raises every point of the network.
template <typename T>
void BM_CopyAndDelayChain(benchmark::State& state) {
  const std::size_t points = state.range(0);
  std::vector<Constraint<T>> constraints;
  const T length = quarters<T>(6), after = -static_cast<T>(kEpsilon);
  for (unsigned long action = 0; action < points / 2; ++action) {
    constraints.push_back({start_of(action), end_of(action), -length});
    constraints.push_back({end_of(action), start_of(action), length});
    if (action > 0) constraints.push_back({end_of(action - 1), start_of(action), after});
  }
  TNInterpreter<EventTimePoint> interpreter;
  const auto network = build(interpreter, constraints);
  const EventTimePoint origin{nullptr, points};
  const T delay = quarters<T>(-4);
  for (auto _ : state) {
    auto delayed = network;
    delayed.add_le(interpreter, origin, start_of(0), delay);
    benchmark::DoNotOptimize(delayed.consistent);
  }
  state.SetItemsProcessed(state.iterations() * points);
}

BENCHMARK_TEMPLATE(BM_BuildPlanNetwork, double)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BuildPlanNetwork, rational)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CopyAndAddAction, double)
    ->Arg(64)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_CopyAndAddAction, rational)
    ->Arg(64)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_CopyAndDelayChain, double)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_CopyAndDelayChain, rational)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dravo
