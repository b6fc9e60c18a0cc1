#pragma once

// The open lists of the forward temporal search: one per heuristic, each a
// binary heap that puts the smallest score of its heuristic on top; among
// scores closer than the single-precision 1e-7, the state with fewer todo lists
// comes first. The search by the problem's own rules (without weak equality)
// also keeps, for each heuristic, a list that puts the states marked
// wider_meetings (SearchState) before all others, and pops it most of the
// heuristic's turns. Every state goes to all lists; taking it from one removes
// it lazily from the others, which skip it when it comes up.
//
// A heap entry carries its own copy of the score and of the number of todo
// lists, so comparisons touch the heap's memory only, and a slot number
// shared by the state's entries in all lists. The lists own their states
// until they are taken out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "planners/temporal/search_state.hpp"

namespace dravo::tp::ftp {

class OpenLists {
 public:
  // `n` lists, list i ordered by the states' f(i); with `marked_first_too`
  // each followed by one that takes the marked states first.
  explicit OpenLists(std::size_t n, bool marked_first_too = false);
  OpenLists(const OpenLists&) = delete;
  OpenLists& operator=(const OpenLists&) = delete;
  // Deletes the states still held.
  ~OpenLists();

  // Takes `state` into every list, with its scores as they are now.
  void push(std::unique_ptr<SearchState<double>> state);
  // The same for callers holding a raw pointer.
  void push(SearchState<double>* state) { push(std::unique_ptr<SearchState<double>>(state)); }

  // The list to pop at a loop's `turn`-th expansion: the heuristics in
  // turn; with marked lists, the marked list of the heuristic on all but one
  // in kPlainEvery of its turns, so the plain order goes on too.
  std::size_t list_for(std::uint64_t turn) const;
  static constexpr std::uint64_t kPlainEvery = 8;

  // The number of lists left.
  std::size_t size() const { return lists.size(); }
  bool empty() const { return lists.empty(); }
  // The number of entries of list k, taken states included.
  std::size_t entries(std::size_t k) const { return lists[k].heap.size(); }

  // Removes the top entry of list k and hands its state to the caller; null
  // when another list gave the state out already, list k then being dropped
  // if nothing is left in it.
  std::unique_ptr<SearchState<double>> pop(std::size_t k);

  // Drops the lists without entries.
  void drop_empty_lists();
  // Deletes every state still held and drops all lists.
  void clear();

 private:
  // 16 bytes: the heaps hold an entry per list for every open state. A
  // state has far fewer than 2^31 todo lists.
  struct Entry {
    double f;
    std::uint32_t open_actions : 31;
    std::uint32_t wider_meetings : 1;
    std::uint32_t slot;
  };
  // Max-heap order with the entry to pop first on top.
  struct Later {
    bool marked_first;
    bool operator()(const Entry& a, const Entry& b) const;
  };
  struct List {
    std::size_t index;  // of the heuristic whose score orders the list
    bool marked_first;
    std::vector<Entry> heap;
  };
  // A state held by `holders` entries; null once given out.
  struct Slot {
    std::unique_ptr<SearchState<double>> state;
    std::size_t holders;
  };

  // Removes the top entry of the list and returns its slot's state.
  std::unique_ptr<SearchState<double>> take_top(List& list);

  std::vector<List> lists;  // with marked lists: plain, marked, plain, ...
  bool marked_too;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> free_slots;
};

}  // namespace dravo::tp::ftp
