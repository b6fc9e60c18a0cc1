#pragma once

// The open lists of the forward temporal search: one per heuristic, each a
// binary heap that puts the smallest score of its heuristic on top; among
// scores closer than the single-precision 1e-7, the state with fewer todo
// lists comes first. Every state goes to all lists; taking it from one
// removes it lazily from the others, which skip it when it comes up.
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
  // `n` lists, list i ordered by the states' f(i).
  explicit OpenLists(std::size_t n);
  OpenLists(const OpenLists&) = delete;
  OpenLists& operator=(const OpenLists&) = delete;
  // Deletes the states still held.
  ~OpenLists();

  // Takes `state` into every list, with its scores as they are now.
  void push(std::unique_ptr<SearchState<double>> state);
  // The same for callers holding a raw pointer.
  void push(SearchState<double>* state) { push(std::unique_ptr<SearchState<double>>(state)); }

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
  struct Entry {
    double f;
    std::uint32_t open_actions;
    std::uint32_t slot;
  };
  // Max-heap order with the entry to pop first on top.
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const;
  };
  struct List {
    std::size_t index;  // of the heuristic whose score orders the list
    std::vector<Entry> heap;
  };
  // A state held by `holders` entries; null once given out.
  struct Slot {
    std::unique_ptr<SearchState<double>> state;
    std::size_t holders;
  };

  // Removes the top entry of the list and returns its slot's state.
  std::unique_ptr<SearchState<double>> take_top(List& list);

  std::vector<List> lists;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> free_slots;
};

}  // namespace dravo::tp::ftp
