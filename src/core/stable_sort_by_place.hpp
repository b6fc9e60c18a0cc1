#pragma once

// Stable sorting of big items through their places. std::stable_sort moves
// every item log n times; once the items (events, happenings: two rationals
// and a few shared pointers each) outgrow the caches, each of those moves
// goes to memory, and thousands of timed literals cost more than in
// proportion. Sorting their places (small numbers) and moving each item
// once, to where it belongs, keeps the moves linear.
//
// The places are merged from the runs already in order: a plan's few steps
// ahead of a problem's timed literals, listed in the order of their times,
// are two or three runs, merged in one pass or two instead of log n.

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace dravo {

// Sorts `items` as std::stable_sort(items.begin(), items.end(), less) does.
template <typename T, typename Less>
void stable_sort_by_place(std::vector<T>& items, Less less) {
  // Where each run in order ends, the last at items.size().
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (less(items[i], items[i - 1])) ends.push_back(i);
  }
  if (ends.empty()) return;
  ends.push_back(items.size());

  std::vector<std::size_t> places(items.size());
  std::iota(places.begin(), places.end(), std::size_t{0});
  std::vector<std::size_t> merged(items.size());
  const auto by_item = [&](std::size_t a, std::size_t b) { return less(items[a], items[b]); };
  // Neighbouring runs merged pairwise until one is left; std::merge takes
  // the earlier run's item first among equals, which keeps the sort stable.
  while (ends.size() > 1) {
    std::vector<std::size_t> merged_ends;
    std::size_t start = 0;
    for (std::size_t k = 0; k < ends.size(); k += 2) {
      const std::size_t middle = ends[k];
      const std::size_t end = k + 1 < ends.size() ? ends[k + 1] : middle;
      const auto at = [](std::vector<std::size_t>& list, std::size_t i) {
        return list.begin() + static_cast<std::ptrdiff_t>(i);
      };
      std::merge(at(places, start), at(places, middle), at(places, middle), at(places, end),
                 at(merged, start), by_item);
      merged_ends.push_back(end);
      start = end;
    }
    places.swap(merged);
    ends.swap(merged_ends);
  }

  // Each item moved to where it belongs along the cycles of the
  // permutation, in place: a second array of items would be as big as the
  // first and, in a big problem, fresh memory the system must first map.
  for (std::size_t start = 0; start < items.size(); ++start) {
    if (places[start] == start) continue;
    T held = std::move(items[start]);
    std::size_t to = start;
    for (std::size_t from = places[to]; from != start; from = places[to]) {
      items[to] = std::move(items[from]);
      places[to] = to;
      to = from;
    }
    items[to] = std::move(held);
    places[to] = to;
  }
}

}  // namespace dravo
