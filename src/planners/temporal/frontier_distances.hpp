#pragma once

// The tightest bounds a simple temporal network puts between some of its
// points: d[i][j] with t(i) - t(j) <= d[i][j], infinite where nothing bounds
// it (a point the network does not hold is bounded by nothing but itself).
// One shortest-path search per point, over weights made non-negative by the
// network's earliest times; a rise within the network's tolerance is not
// followed, as the network does not follow one.

#include <cstdint>
#include <limits>
#include <vector>

#include "plans/temporal_network.hpp"

namespace dravo::tp::ftp {

class FrontierDistances {
 public:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

  FrontierDistances() = default;
  // `ids`: the points by their network ids.
  template <typename Label>
  FrontierDistances(const TemporalNetwork<Label, double>& tn, const std::vector<std::uint32_t>& ids)
      : n(ids.size()), d(n * n, kUnbounded) {
    std::vector<std::uint32_t> positions;
    positions.reserve(n);
    for (std::uint32_t id : ids) positions.push_back(tn.potentials.position_of(id));
    for (std::size_t i = 0; i < n; ++i) fill_row(tn.potentials, positions, i);
  }

  double at(std::size_t i, std::size_t j) const { return d[i * n + j]; }
  // No bound here is tighter than the same bound in `other`, of as many points.
  bool no_tighter_than(const FrontierDistances& other) const;

 private:
  void fill_row(const TNPoints<double>& points, const std::vector<std::uint32_t>& positions,
                std::size_t i);

  std::size_t n = 0;
  std::vector<double> d;
};

}  // namespace dravo::tp::ftp
