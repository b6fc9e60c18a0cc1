/*
 * Runs a Dijkstra-style search over reduced weights from one source point. `start` resets every
 * reduced distance to kUnbounded and seeds the source at 0. `search` keeps settling the least
 * waiting point and relaxing its arcs; `run` and `verify` wrap it. `verify` first keeps the
 * tightest limit per point and counts the limits not yet met, then stops the search as soon as the
 * last one is met.
 */
#include "planners/temporal/row_search.hpp"

#include <algorithm>
#include <utility>

namespace dravo::tp::ftp {

void RowSearch::start(const TNPoints<double>& on, std::uint32_t from) {
  network = &on;
  source = from;
  reduced.assign(on.size(), kUnbounded);
  waiting.clear(static_cast<std::uint32_t>(on.size()));
  lower(from, 0);
}

template <typename Graph, typename Improved>
bool RowSearch::search(const Graph& graph, Improved improved) {
  const double tolerance = network->tolerance();
  while (!waiting.empty()) {
    const std::uint32_t a = waiting.take_least();
    const double at = reduced[a];
    const double pa = graph.time(a);
    const bool stopped = graph.visit_arcs(a, [&](double value, std::uint32_t target) {
      // The arc's weight is reduced by the potentials and added to a's reduced distance; for
      // example at 0, value 5, pa 3 and a target time of 1 give 3. `bound` adds back the potential
      // difference.
      const double next = at + value - pa + graph.time(target);
      // An improvement within the tolerance is ignored, so near-ties do not put a point back in
      // waiting.
      if (next >= reduced[target] - tolerance) return false;
      lower(target, next);
      return improved(target);
    });
    // A stop reported while visiting a's arcs ends the whole search at once.
    if (stopped) return true;
  }
  return false;
}

template <typename Graph>
void RowSearch::run(const Graph& graph, std::uint32_t from) {
  start(graph.network(), from);
  search(graph, [](std::uint32_t) { return false; });
}

template <typename Graph>
bool RowSearch::verify(const Graph& graph, std::uint32_t from) {
  start(graph.network(), from);
  limit_at.assign(graph.size(), kUnbounded);
  limited.clear();
  for (const Limit& limit : limits) {
    // An unbounded limit imposes nothing and is left out of `limited`.
    if (limit.at_most == kUnbounded) continue;
    double& at = limit_at[limit.point];
    // The first limit on a point records the point once; later limits keep the least, so limits of
    // 5 and 3 leave 3.
    if (at == kUnbounded) limited.push_back(limit.point);
    at = std::min(at, limit.at_most);
  }
  // A point's limit is cleared once met, so that it counts once.
  std::size_t unmet = 0;
  for (std::uint32_t point : limited) {
    // Before any arc is followed only the source has a bound (0), so only its limit can already be
    // met here.
    if (bound(point) <= limit_at[point]) {
      limit_at[point] = kUnbounded;
    } else {
      ++unmet;
    }
  }
  if (unmet == 0) return true;
  return search(graph, [&](std::uint32_t point) {
    // A point with no pending limit, or whose bound is still above it, leaves the count unchanged.
    if (limit_at[point] == kUnbounded || !(bound(point) <= limit_at[point])) return false;
    limit_at[point] = kUnbounded;
    return --unmet == 0;
  });
}

template void RowSearch::run(const DistanceGraph&, std::uint32_t);
template void RowSearch::run(const NetworkArcs&, std::uint32_t);
template bool RowSearch::verify(const DistanceGraph&, std::uint32_t);
template bool RowSearch::verify(const NetworkArcs&, std::uint32_t);

}  // namespace dravo::tp::ftp
