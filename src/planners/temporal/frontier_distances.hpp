#pragma once

// The tightest bounds a simple temporal network puts between some of its
// points: d[i][j] with t(i) - t(j) <= d[i][j], infinite where nothing bounds
// it (a point the network does not hold is bounded by nothing but itself).
// One shortest-path search per point, over weights made non-negative by the
// network's earliest times; a rise within the network's tolerance is not
// followed, as the network does not follow one. A point's row is searched
// when first read: a comparison that fails early reads few rows. The
// network must outlive the distances.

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
      : points(&tn.potentials), n(ids.size()), d(n * n, kUnbounded), filled(n, false) {
    positions.reserve(n);
    for (std::uint32_t id : ids) positions.push_back(tn.potentials.position_of(id));
  }

  double at(std::size_t i, std::size_t j) const { return row(i)[j]; }
  // No bound here is tighter than the same bound in `other`, of as many points.
  bool no_tighter_than(const FrontierDistances& other) const;

 private:
  const double* row(std::size_t i) const;
  void fill_row(std::size_t i) const;

  const TNPoints<double>* points = nullptr;
  std::vector<std::uint32_t> positions;
  std::size_t n = 0;
  // Rows searched so far.
  mutable std::vector<double> d;
  mutable std::vector<bool> filled;
};

}  // namespace dravo::tp::ftp
