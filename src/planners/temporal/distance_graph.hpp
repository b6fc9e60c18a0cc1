#pragma once

// The edges of a simple temporal network read once into flat arrays, with
// the earliest times of their points, for the shortest-path searches of one
// state's frontier distances (frontier_distances.hpp): each search then
// walks arrays rather than the network's shared edge lists. A network
// searched once is read in place (NetworkArcs).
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
  // The network must outlive the graph.
  explicit DistanceGraph(const TNPoints<double>& points);

  const TNPoints<double>& network() const { return *points; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(times.size()); }
  // The earliest time of the point at `position`.
  double time(std::uint32_t position) const { return times[position]; }
  // Calls visit(value, target) on the arcs out of `position` in order, until
  // it returns true; whether it did.
  template <typename Visit>
  bool visit_arcs(std::uint32_t position, Visit visit) const {
    const Arc* end = arcs.data() + first[position + 1];
    for (const Arc* arc = arcs.data() + first[position]; arc != end; ++arc) {
      if (visit(arc->value, arc->target)) return true;
    }
    return false;
  }

 private:
  struct Arc {
    double value;
    std::uint32_t target;
  };

  const TNPoints<double>* points;
  std::vector<double> times;
  // Where the arcs of each point start, and where the last point's end.
  std::vector<std::uint32_t> first;
  std::vector<Arc> arcs;
};

// The same arcs, every edge of the network's lists in their order, read in
// place.
class NetworkArcs {
 public:
  explicit NetworkArcs(const TNPoints<double>& points) : points(points) {}

  const TNPoints<double>& network() const { return points; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(points.size()); }
  double time(std::uint32_t position) const { return points.potential_at(position); }
  template <typename Visit>
  bool visit_arcs(std::uint32_t position, Visit visit) const {
    for (const auto* node = points.edges_at(position); node != nullptr; node = node->next) {
      for (std::uint32_t k = 0; k < node->size; ++k) {
        const TNEdge<double> edge = points.unpacked(node->edges()[k]);
        if (visit(edge.value, edge.target)) return true;
      }
    }
    return false;
  }

 private:
  const TNPoints<double>& points;
};

}  // namespace dravo::tp::ftp
