#pragma once

// The shortest-path search behind one row of frontier distances
// (frontier_distances.hpp), over a DistanceGraph, with its buffers kept from
// search to search: a comparison of frontiers reads thousands of rows.
//
// An edge a -> b of weight w states t(a) - t(b) <= w, and the earliest times
// p meet p(a) - p(b) <= w within the network's tolerance, so the reduced
// weight w - p(a) + p(b) is at least minus the tolerance. The search settles
// the waiting point whose (reduced distance, position) is least, the order
// of a heap of such pairs with an entry pushed at every improvement, and
// follows no improvement within the tolerance, as the network follows none.
//
// The least waiting point is found as waiting_points.hpp tells.
//
// A search may also be asked to verify limits: it stops once every point's
// bound is at most its limit. A bound only falls as the search goes on, so
// one at most its limit stays so; a search that runs out has found every
// bound.

#include <cstdint>
#include <limits>
#include <vector>

#include "planners/temporal/distance_graph.hpp"
#include "planners/temporal/waiting_points.hpp"

namespace dravo::tp::ftp {

class RowSearch {
 public:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

  // Searches from `source` to the end over the arcs of `graph`, a
  // DistanceGraph or NetworkArcs; `bound` then reads the bounds.
  template <typename Graph>
  void run(const Graph& graph, std::uint32_t source);
  // Limits for the next `verify`: the bound on t(source) - t(point) at
  // most `at_most`.
  void clear_limits() { limits.clear(); }
  void limit(std::uint32_t point, double at_most) { limits.push_back(Limit{point, at_most}); }
  // Searches from `source` until every limit is met; false if the search
  // ran out first, which leaves every bound found.
  template <typename Graph>
  bool verify(const Graph& graph, std::uint32_t source);

  // The bound on t(source) - t(point) found so far, kUnbounded if none.
  double bound(std::uint32_t point) const {
    if (reduced[point] == kUnbounded) return kUnbounded;
    return reduced[point] + network->potential_at(source) - network->potential_at(point);
  }

 private:
  struct Limit {
    std::uint32_t point;
    double at_most;
  };

  void start(const TNPoints<double>& on, std::uint32_t from);
  // Settles points until none waits or `improved(point)`, called on every
  // point whose distance falls, tells to stop; false if none waits.
  template <typename Graph, typename Improved>
  bool search(const Graph& graph, Improved improved);
  void lower(std::uint32_t point, double distance) {
    reduced[point] = distance;
    waiting.lower(point, distance);
  }

  // The searched network, whose earliest times the graphs copy.
  const TNPoints<double>* network = nullptr;
  std::uint32_t source = 0;
  // By position: the reduced distance found so far and, while verifying,
  // the limit.
  std::vector<double> reduced;
  std::vector<Limit> limits;
  std::vector<double> limit_at;
  std::vector<std::uint32_t> limited;  // the points with a limit, once each
  WaitingPoints waiting;
};

}  // namespace dravo::tp::ftp
