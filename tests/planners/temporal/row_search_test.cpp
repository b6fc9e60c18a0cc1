// A row's search settles its points as a heap with an entry pushed at every
// improvement would, so its bounds are those of that search to the bit,
// whether it reads the network's edge lists in place or a DistanceGraph of
// them; a verifying search answers as a comparison of the whole row does, and one
// that runs out leaves the whole row.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "planners/temporal/distance_graph.hpp"
#include "planners/temporal/row_search.hpp"
#include "plans/temporal_network.hpp"

namespace dravo::testing {
namespace {

using tp::ftp::DistanceGraph;
using tp::ftp::NetworkArcs;
using tp::ftp::RowSearch;
constexpr double kUnbounded = RowSearch::kUnbounded;

// The bounds from `source` by a heap of (distance, position) entries, one
// pushed at every improvement and stale ones skipped.
std::vector<double> heap_row(const TNPoints<double>& points, std::uint32_t source) {
  const double tolerance = points.tolerance();
  std::vector<double> reduced(points.size(), kUnbounded);
  using Entry = std::pair<double, std::uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  reduced[source] = 0;
  queue.emplace(0.0, source);
  while (!queue.empty()) {
    auto [at, a] = queue.top();
    queue.pop();
    if (at > reduced[a]) continue;
    const double pa = points.potential_at(a);
    for (const auto* node = points.edges_at(a); node != nullptr; node = node->next) {
      for (std::uint32_t k = 0; k < node->size; ++k) {
        const TNEdge<double> edge = points.unpacked(node->edges()[k]);
        const double next = at + edge.value - pa + points.potential_at(edge.target);
        if (next >= reduced[edge.target] - tolerance) continue;
        reduced[edge.target] = next;
        queue.emplace(next, edge.target);
      }
    }
  }
  std::vector<double> bounds(points.size(), kUnbounded);
  for (std::uint32_t p = 0; p < points.size(); ++p) {
    if (reduced[p] == kUnbounded) continue;
    bounds[p] = reduced[p] + points.potential_at(source) - points.potential_at(p);
  }
  return bounds;
}

// A consistent network over `count` points from random constraints: weights
// of hundredths, thirds (inexact sums) and ties, some repeated looser or
// tighter, some within the tolerance of closing a cycle. A constraint that
// would make it inconsistent is left out.
TemporalNetwork<int, double> random_network(std::mt19937& draws, int count, int constraints) {
  const double weights[] = {0, 0, 0.01, -0.01, 1, -1, 1.0 / 3, -1.0 / 3, 2.5, -0.99995, 0.00005};
  std::uniform_int_distribution<int> point(0, count - 1);
  std::uniform_int_distribution<std::size_t> weight(0, std::size(weights) - 1);
  TemporalNetwork<int, double> tn{rational(1, 100)};
  for (int p = 0; p < count; ++p) tn.add_time_point(p);
  for (int c = 0; c < constraints; ++c) {
    const int a = point(draws);
    const int b = point(draws);
    if (a == b) continue;
    TemporalNetwork<int, double> next(tn);
    next.add_le(a, b, weights[weight(draws)] * (1 + c % 3));
    if (next.consistent) tn = next;
  }
  return tn;
}

// Calls check(points, graph, source, row) for every point of 60 random
// networks of up to `most` points, `row` the heap search's bounds.
template <typename Check>
void for_every_row(std::mt19937& draws, int most, Check check) {
  for (int trial = 0; trial < 60; ++trial) {
    const int count = 3 + trial % (most - 2);
    const TemporalNetwork<int, double> tn = random_network(draws, count, count * 3);
    const TNPoints<double>& points = tn.potentials;
    const DistanceGraph graph(points);
    for (std::uint32_t source = 0; source < points.size(); ++source) {
      check(points, graph, source, heap_row(points, source));
    }
  }
}

// Every bound the search left equals the row's.
void expect_row(const RowSearch& search, const std::vector<double>& row) {
  for (std::uint32_t p = 0; p < row.size(); ++p) ASSERT_EQ(search.bound(p), row[p]) << p;
}

TEST(RowSearchTest, BoundsAreTheHeapSearchsToTheBitOverEitherReading) {
  std::mt19937 draws(7);
  RowSearch search;
  for_every_row(draws, 72,
                [&](const TNPoints<double>& points, const DistanceGraph& graph,
                    std::uint32_t source, const std::vector<double>& row) {
                  search.run(NetworkArcs(points), source);
                  expect_row(search, row);
                  search.run(graph, source);
                  expect_row(search, row);
                });
}

TEST(RowSearchTest, VerifyingAnswersAsTheWholeRowAndLeavesItWhenItRunsOut) {
  std::mt19937 draws(11);
  std::uniform_int_distribution<int> kind(0, 3);
  RowSearch search;
  for_every_row(draws, 42,
                [&](const TNPoints<double>&, const DistanceGraph& graph, std::uint32_t source,
                    const std::vector<double>& row) {
                  // Each point limited to its bound, a hair below, half a unit above, or not.
                  search.clear_limits();
                  bool within = true;
                  for (std::uint32_t p = 0; p < row.size(); ++p) {
                    double limit = row[p];
                    switch (kind(draws)) {
                      case 0:
                        limit = std::nextafter(row[p], -kUnbounded);
                        break;
                      case 1:
                        limit = row[p] + 0.5;
                        break;
                      case 2:
                        continue;
                      default:
                        break;
                    }
                    within = within && row[p] <= limit;
                    search.limit(p, limit);
                  }
                  ASSERT_EQ(search.verify(graph, source), within);
                  if (!within) expect_row(search, row);
                });
}

}  // namespace
}  // namespace dravo::testing
