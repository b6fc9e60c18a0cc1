/*
 * Builds a flat adjacency list. The first pass copies each point's earliest time and counts edges
 * to size the arc array. The second pass appends each point's arcs in list order, dropping any
 * edge whose value is no smaller than an arc already kept from that point to the same target.
 */
#include "planners/temporal/distance_graph.hpp"

namespace dravo::tp::ftp {

DistanceGraph::DistanceGraph(const TNPoints<double>& points) : points(&points) {
  const auto count = static_cast<std::uint32_t>(points.size());
  times.reserve(count);
  first.reserve(count + 1);
  std::size_t edges = 0;
  for (std::uint32_t position = 0; position < count; ++position) {
    times.push_back(points.potential_at(position));
    for (const auto* node = points.edges_at(position); node != nullptr; node = node->next) {
      edges += node->size;
    }
  }
  arcs.reserve(edges);
  // By target, the arc of the current point to it, if any.
  constexpr std::uint32_t kNoArc = ~std::uint32_t{0};
  std::vector<std::uint32_t> arc_to(count, kNoArc);
  for (std::uint32_t position = 0; position < count; ++position) {
    const auto start = static_cast<std::uint32_t>(arcs.size());
    first.push_back(start);
    for (const auto* node = points.edges_at(position); node != nullptr; node = node->next) {
      for (std::uint32_t k = 0; k < node->size; ++k) {
        const TNEdge<double> edge = points.unpacked(node->edges()[k]);
        std::uint32_t& kept = arc_to[edge.target];
        // A later, strictly tighter edge is appended as well, and the looser arc before it stays.
        if (kept != kNoArc && arcs[kept].value <= edge.value) continue;
        kept = static_cast<std::uint32_t>(arcs.size());
        arcs.push_back(Arc{edge.value, edge.target});
      }
    }
    // Only the entries this point set are cleared, so arc_to is all kNoArc again for the next
    // point without a full reset.
    for (std::uint32_t a = start; a < arcs.size(); ++a) arc_to[arcs[a].target] = kNoArc;
  }
  // This closing entry makes first[position + 1] valid for the last point.
  first.push_back(static_cast<std::uint32_t>(arcs.size()));
}

}  // namespace dravo::tp::ftp
