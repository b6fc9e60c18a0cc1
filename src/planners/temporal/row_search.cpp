#include "planners/temporal/row_search.hpp"

#include <algorithm>
#include <utility>

namespace dravo::tp::ftp {

void RowSearch::start(const DistanceGraph& on, std::uint32_t from) {
  graph = &on;
  source = from;
  reduced.assign(on.size(), kUnbounded);
  waiting.clear(on.size());
  lower(from, 0);
}

template <typename Improved>
bool RowSearch::search(double tolerance, Improved improved) {
  while (!waiting.empty()) {
    const std::uint32_t a = waiting.take_least();
    const double at = reduced[a];
    const double pa = graph->time(a);
    for (const auto* arc = graph->arcs_begin(a); arc != graph->arcs_end(a); ++arc) {
      const double next = at + arc->value - pa + graph->time(arc->target);
      if (next >= reduced[arc->target] - tolerance) continue;
      lower(arc->target, next);
      if (improved(arc->target)) return true;
    }
  }
  return false;
}

void RowSearch::run(const DistanceGraph& on, std::uint32_t from, double tolerance) {
  start(on, from);
  search(tolerance, [](std::uint32_t) { return false; });
}

bool RowSearch::verify(const DistanceGraph& on, std::uint32_t from, double tolerance) {
  start(on, from);
  limit_at.assign(on.size(), kUnbounded);
  limited.clear();
  for (const Limit& limit : limits) {
    if (limit.at_most == kUnbounded) continue;
    double& at = limit_at[limit.point];
    if (at == kUnbounded) limited.push_back(limit.point);
    at = std::min(at, limit.at_most);
  }
  // A point's limit is cleared once met, so that it counts once.
  std::size_t unmet = 0;
  for (std::uint32_t point : limited) {
    if (bound(point) <= limit_at[point]) {
      limit_at[point] = kUnbounded;
    } else {
      ++unmet;
    }
  }
  if (unmet == 0) return true;
  return search(tolerance, [&](std::uint32_t point) {
    if (limit_at[point] == kUnbounded || !(bound(point) <= limit_at[point])) return false;
    limit_at[point] = kUnbounded;
    return --unmet == 0;
  });
}

}  // namespace dravo::tp::ftp
