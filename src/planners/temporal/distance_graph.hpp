#pragma once

// The edges of a simple temporal network read once into flat arrays, with
// the earliest times of their points, for the shortest-path searches of one
// state's frontier distances (frontier_distances.hpp): each search then
// walks arrays rather than the network's shared edge lists.
//
// The arcs out of a point keep the order in which the network lists its
// edges. An edge is left out when an edge before it, out of the same point
// to the same target, is no looser: a search relaxes the two with the same
// start, the looser one after, and a sum no smaller than one it has already
// taken, or not taken for being within the tolerance, changes nothing.

#include <cstdint>
#include <vector>

#include "plans/temporal_network.hpp"

namespace dravo::tp::ftp {

class DistanceGraph {
 public:
  struct Arc {
    double value;
    std::uint32_t target;
  };

  explicit DistanceGraph(const TNPoints<double>& points);

  std::uint32_t size() const { return static_cast<std::uint32_t>(times.size()); }
  // The earliest time of the point at `position`.
  double time(std::uint32_t position) const { return times[position]; }
  const Arc* arcs_begin(std::uint32_t position) const { return arcs.data() + first[position]; }
  const Arc* arcs_end(std::uint32_t position) const { return arcs.data() + first[position + 1]; }

 private:
  std::vector<double> times;
  // Where the arcs of each point start, and where the last point's end.
  std::vector<std::uint32_t> first;
  std::vector<Arc> arcs;
};

}  // namespace dravo::tp::ftp
