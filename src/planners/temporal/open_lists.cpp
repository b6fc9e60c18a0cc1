#include "planners/temporal/open_lists.hpp"

#include <algorithm>
#include <cmath>

namespace dravo::tp::ftp {

bool OpenLists::Later::operator()(const Entry& a, const Entry& b) const {
  // The single-precision 1e-7, widened.
  const double tie = static_cast<double>(1e-7f);
  double d = a.f - b.f;
  if (d >= tie) return true;
  if (std::fabs(d) < tie) return a.open_actions > b.open_actions;
  return false;
}

OpenLists::OpenLists(std::size_t n) {
  lists.reserve(n);
  for (std::size_t i = 0; i < n; ++i) lists.push_back(List{i, {}});
}

OpenLists::~OpenLists() {
  clear();
}

void OpenLists::push(SearchState<double>* state) {
  std::uint32_t slot;
  if (!free_slots.empty()) {
    slot = free_slots.back();
    free_slots.pop_back();
    slots[slot] = Slot{state, lists.size()};
  } else {
    slot = static_cast<std::uint32_t>(slots.size());
    slots.push_back(Slot{state, lists.size()});
  }
  const auto open_actions = static_cast<std::uint32_t>(state->open_actions());
  for (auto& list : lists) {
    list.heap.push_back(Entry{state->f(list.index), open_actions, slot});
    std::push_heap(list.heap.begin(), list.heap.end(), Later());
  }
}

SearchState<double>* OpenLists::take_top(List& list) {
  std::pop_heap(list.heap.begin(), list.heap.end(), Later());
  Slot& slot = slots[list.heap.back().slot];
  SearchState<double>* state = slot.state;
  slot.state = nullptr;
  if (--slot.holders == 0) free_slots.push_back(list.heap.back().slot);
  list.heap.pop_back();
  return state;
}

SearchState<double>* OpenLists::pop(std::size_t k) {
  SearchState<double>* state = take_top(lists[k]);
  if (!state && lists[k].heap.empty()) lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(k));
  return state;
}

void OpenLists::drop_empty_lists() {
  lists.erase(std::remove_if(lists.begin(), lists.end(),
                             [](const List& list) { return list.heap.empty(); }),
              lists.end());
}

void OpenLists::clear() {
  for (auto& list : lists) {
    for (const Entry& entry : list.heap) {
      Slot& slot = slots[entry.slot];
      delete slot.state;
      slot.state = nullptr;
    }
  }
  lists.clear();
  slots.clear();
  free_slots.clear();
}

}  // namespace dravo::tp::ftp
