#pragma once

// The tightest bounds a simple temporal network puts between some of its
// points: d[i][j] with t(i) - t(j) <= d[i][j], infinite where nothing bounds
// it (a point the network does not hold is bounded by nothing but itself).
// One shortest-path search per point (row_search.hpp). A point's row is
// searched when first read: a comparison that fails early reads few rows,
// and only the rows read take memory (the dominance test keeps the distances
// of thousands of states, most with half their rows never read).
// The first search reads the network's edge lists in place; a second reads
// them into a DistanceGraph, kept until `release_graph` or until every row is
// found. The network must outlive the distances and stay as it is while
// rows remain unread.

#include <cstdint>
#include <memory>
#include <vector>

#include "planners/temporal/distance_graph.hpp"
#include "planners/temporal/row_search.hpp"
#include "plans/temporal_network.hpp"

namespace dravo::tp::ftp {

class FrontierDistances {
 public:
  static constexpr double kUnbounded = RowSearch::kUnbounded;

  FrontierDistances() = default;
  // `ids`: the points by their network ids.
  template <typename Label>
  FrontierDistances(const TemporalNetwork<Label, double>& tn, const std::vector<std::uint32_t>& ids)
      : points(&tn.potentials), n(ids.size()), rows(n), unfilled_rows(n) {
    positions.reserve(n);
    for (std::uint32_t id : ids) positions.push_back(tn.potentials.position_of(id));
  }

  double at(std::size_t i, std::size_t j, RowSearch& search) const { return row(i, search)[j]; }
  // No bound here is tighter than the same bound in `other`, of as many
  // points. Other's rows are searched only as far as it takes to tell.
  bool no_tighter_than(const FrontierDistances& other, RowSearch& search) const;
  // Frees the edges read for searches; rows found so far are kept.
  void release_graph() const;

 private:
  const double* row(std::size_t i, RowSearch& search) const;
  // Whether no bound of row i is looser than `limits`' (a row of as many
  // points).
  bool row_within(std::size_t i, const double* limits, RowSearch& search) const;
  // Row i from a search that ran to its end.
  void keep_row(std::size_t i, const RowSearch& search) const;
  // `search` (a search's run or verify) over the network's edges, read in
  // place or from the graph.
  template <typename Search>
  auto over_edges(Search search) const;

  const TNPoints<double>* points = nullptr;
  std::vector<std::uint32_t> positions;
  std::size_t n = 0;
  // By point, its row once searched, else null.
  mutable std::vector<std::unique_ptr<double[]>> rows;
  mutable std::size_t unfilled_rows = 0;
  // The network's edges, read for the second search since the last release:
  // held apart, as the kept distances hold none between comparisons.
  mutable std::unique_ptr<DistanceGraph> graph;
  mutable bool searched = false;
};

}  // namespace dravo::tp::ftp
