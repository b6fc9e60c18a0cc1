/*
 * Finds and caches the rows of the distance matrix only when they are asked for. The first edge
 * search reads the network's lists in place, later ones build a DistanceGraph, and the graph is
 * dropped once every row is kept. row_within can decide without a full row by having the search
 * verify given limits; when that fails, it keeps the search's results as the row.
 */
#include "planners/temporal/frontier_distances.hpp"

#include <memory>

namespace dravo::tp::ftp {

template <typename Search>
auto FrontierDistances::over_edges(Search search) const {
  if (graph) return search(*graph);
  // On a second search, the graph built below serves all later ones.
  if (!searched) {
    searched = true;
    return search(NetworkArcs(*points));
  }
  graph = std::make_unique<DistanceGraph>(*points);
  return search(*graph);
}

bool FrontierDistances::no_tighter_than(const FrontierDistances& other, RowSearch& search) const {
  // Distances over different numbers of points are never compared.
  if (n != other.n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    // Each of our rows serves as the limits for other's row of the same index.
    if (!other.row_within(i, row(i, search), search)) return false;
  }
  return true;
}

const double* FrontierDistances::row(std::size_t i, RowSearch& search) const {
  if (!rows[i]) {
    // A point the network does not hold needs no search: its row is 0 on the diagonal and
    // unbounded elsewhere.
    if (positions[i] != TNPoints<double>::kNone) {
      over_edges([&](const auto& graph) { search.run(graph, positions[i]); });
    }
    keep_row(i, search);
  }
  return rows[i].get();
}

bool FrontierDistances::row_within(std::size_t i, const double* limits, RowSearch& search) const {
  const std::uint32_t source = positions[i];
  // With the row known or trivial, the check is a plain element-by-element comparison.
  if (rows[i] || source == TNPoints<double>::kNone) {
    const double* bounds = row(i, search);
    for (std::size_t j = 0; j < n; ++j) {
      if (limits[j] < bounds[j]) return false;
    }
    return true;
  }
  // Row i bounds i by 0, as `limits` does, and a point the network does not
  // hold by nothing.
  search.clear_limits();
  for (std::size_t j = 0; j < n; ++j) {
    // An unbounded limit allows anything, so it sets no limit in the search.
    if (j == i || limits[j] == kUnbounded) continue;
    // Row i bounds a point the network does not hold by nothing, which is looser than any finite
    // limit.
    if (positions[j] == TNPoints<double>::kNone) return false;
    search.limit(positions[j], limits[j]);
  }
  // When verification fails, the search's results are kept as the row, so the work is not lost.
  if (over_edges([&](const auto& graph) { return search.verify(graph, source); })) return true;
  keep_row(i, search);
  return false;
}

void FrontierDistances::keep_row(std::size_t i, const RowSearch& search) const {
  // Each entry below is written, so the row needs no zeroing.
  rows[i] = std::make_unique_for_overwrite<double[]>(n);
  double* bounds = rows[i].get();
  const std::uint32_t source = positions[i];
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint32_t target = positions[j];
    if (j == i) {
      bounds[j] = 0;
    } else if (source != TNPoints<double>::kNone && target != TNPoints<double>::kNone) {
      bounds[j] = search.bound(target);
    } else {
      bounds[j] = kUnbounded;
    }
  }
  // Once the last row is filled, no search remains and the graph's edges are freed.
  if (--unfilled_rows == 0) release_graph();
}

void FrontierDistances::release_graph() const {
  graph.reset();
  searched = false;
}

}  // namespace dravo::tp::ftp
