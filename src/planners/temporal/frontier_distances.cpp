#include "planners/temporal/frontier_distances.hpp"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace dravo::tp::ftp {

bool FrontierDistances::no_tighter_than(const FrontierDistances& other) const {
  if (n != other.n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const double* mine = row(i);
    const double* theirs = other.row(i);
    for (std::size_t j = 0; j < n; ++j) {
      if (mine[j] < theirs[j]) return false;
    }
  }
  return true;
}

const double* FrontierDistances::row(std::size_t i) const {
  if (!filled[i]) {
    fill_row(i);
    filled[i] = true;
  }
  return &d[i * n];
}

// An edge a -> b of weight w states t(a) - t(b) <= w, and the earliest times
// p meet p(a) - p(b) <= w within the tolerance: w - p(a) + p(b) is at least
// minus the tolerance, and the search keeps the order of a heap.
void FrontierDistances::fill_row(std::size_t i) const {
  const TNPoints<double>& points = *this->points;
  const std::uint32_t source = positions[i];
  double* bounds = &d[i * n];
  bounds[i] = 0;
  if (source == TNPoints<double>::kNone) return;
  const double tolerance = points.tolerance();
  std::vector<double> reduced(points.size(), kUnbounded);
  using Entry = std::pair<double, std::uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  reduced[source] = 0;
  queue.emplace(0.0, source);
  while (!queue.empty()) {
    auto [at, a] = queue.top();
    queue.pop();
    if (at > reduced[a]) continue;
    const double pa = points.potential_at(a);
    for (const auto* node = points.edges_at(a); node != nullptr; node = node->next) {
      for (std::uint32_t k = 0; k < node->size; ++k) {
        const TNEdge<double> edge = points.unpacked(node->edges()[k]);
        const double next = at + edge.value - pa + points.potential_at(edge.target);
        if (next >= reduced[edge.target] - tolerance) continue;
        reduced[edge.target] = next;
        queue.emplace(next, edge.target);
      }
    }
  }
  const double ps = points.potential_at(source);
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint32_t target = positions[j];
    if (j == i || target == TNPoints<double>::kNone || reduced[target] == kUnbounded) continue;
    bounds[j] = reduced[target] + ps - points.potential_at(target);
  }
}

}  // namespace dravo::tp::ftp
