#pragma once

// Stable sorting of big items through their places. std::stable_sort moves
// every item log n times; once the items (events, happenings: two rationals
// and a few shared pointers each) outgrow the caches, each of those moves
// goes to memory, and thousands of timed literals cost more than in
// proportion. Sorting their places (small numbers) and moving each item
// once, to where it belongs, keeps the moves linear.

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace dravo {

// Sorts `items` as std::stable_sort(items.begin(), items.end(), less) does.
template <typename T, typename Less>
void stable_sort_by_place(std::vector<T>& items, Less less) {
  if (std::is_sorted(items.begin(), items.end(), less)) return;
  std::vector<std::size_t> places(items.size());
  std::iota(places.begin(), places.end(), std::size_t{0});
  std::stable_sort(places.begin(), places.end(),
                   [&](std::size_t a, std::size_t b) { return less(items[a], items[b]); });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (std::size_t place : places) sorted.push_back(std::move(items[place]));
  items = std::move(sorted);
}

}  // namespace dravo
