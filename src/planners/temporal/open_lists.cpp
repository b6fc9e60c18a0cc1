/*
 * Keeps each pushed state once, in a slot, and gives every list a heap entry that names the slot
 * and carries the scores copied at push time. A slot's holder count starts at the number of lists,
 * and each entry popped lowers it. The slot number is reused once no entry holds it. The first
 * list to pop a state moves it out, so the other lists' entries for it yield null.
 */
#include "planners/temporal/open_lists.hpp"

#include <algorithm>
#include <cmath>

namespace dravo::tp::ftp {

bool OpenLists::Later::operator()(const Entry& a, const Entry& b) const {
  // The single-precision 1e-7, widened.
  const double tie = static_cast<double>(1e-7f);
  // In a marked list, a marked entry beats an unmarked one whatever the scores: a comes later
  // exactly when b is the marked one.
  if (marked_first && a.wider_meetings != b.wider_meetings) return b.wider_meetings;
  double d = a.f - b.f;
  if (d >= tie) return true;
  if (std::fabs(d) < tie) return a.open_actions > b.open_actions;
  return false;
}

OpenLists::OpenLists(std::size_t n, bool marked_first_too) : marked_too(marked_first_too) {
  lists.reserve(marked_first_too ? 2 * n : n);
  for (std::size_t i = 0; i < n; ++i) {
    lists.push_back(List{i, false, {}});
    if (marked_first_too) lists.push_back(List{i, true, {}});
  }
}

std::size_t OpenLists::list_for(std::uint64_t turn) const {
  if (!marked_too) return turn % lists.size();
  const std::uint64_t pairs = lists.size() / 2;
  // With two heuristics (four lists), turns 0 to 13 pop marked lists 1, 3, 1, 3, and so on, while
  // turns 14 and 15 pop plain lists 0 and 2.
  const bool plain = (turn / pairs) % kPlainEvery == kPlainEvery - 1;
  return 2 * (turn % pairs) + (plain ? 0 : 1);
}

OpenLists::~OpenLists() {
  clear();
}

void OpenLists::push(std::unique_ptr<SearchState<double>> state) {
  const SearchState<double>& scored = *state;  // read below, held by its slot by then
  std::uint32_t slot;
  if (!free_slots.empty()) {
    slot = free_slots.back();
    free_slots.pop_back();
    slots[slot] = Slot{std::move(state), lists.size()};
  } else {
    slot = static_cast<std::uint32_t>(slots.size());
    slots.push_back(Slot{std::move(state), lists.size()});
  }
  const auto open_actions = static_cast<std::uint32_t>(scored.open_actions());
  for (auto& list : lists) {
    list.heap.push_back(Entry{scored.f(list.index), open_actions, scored.wider_meetings, slot});
    std::push_heap(list.heap.begin(), list.heap.end(), Later{list.marked_first});
  }
}

std::unique_ptr<SearchState<double>> OpenLists::take_top(List& list) {
  std::pop_heap(list.heap.begin(), list.heap.end(), Later{list.marked_first});
  Slot& slot = slots[list.heap.back().slot];
  std::unique_ptr<SearchState<double>> state = std::move(slot.state);
  if (--slot.holders == 0) free_slots.push_back(list.heap.back().slot);
  list.heap.pop_back();
  return state;
}

std::unique_ptr<SearchState<double>> OpenLists::pop(std::size_t k) {
  std::unique_ptr<SearchState<double>> state = take_top(lists[k]);
  // The state went out through another list. An emptied list is dropped, and the lists left no
  // longer pair up.
  if (!state && lists[k].heap.empty()) {
    lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(k));
    marked_too = false;
  }
  return state;
}

void OpenLists::drop_empty_lists() {
  const std::size_t before = lists.size();
  lists.erase(std::remove_if(lists.begin(), lists.end(),
                             [](const List& list) { return list.heap.empty(); }),
              lists.end());
  // Every state pushed before a list ran out was taken: the lists left,
  // no longer in pairs, take plain turns.
  if (lists.size() != before) marked_too = false;
}

void OpenLists::clear() {
  lists.clear();
  slots.clear();
  free_slots.clear();
}

}  // namespace dravo::tp::ftp
