#pragma once

// The open list of the best-first search: a binary heap of stored states by
// score f (smallest on top), each entry the state's number with its f beside
// it. The sift rules fix the order of ties: an entry moves up while its
// parent's f is strictly greater; removal moves the hole down along the child
// of smaller f (the right one on equal f), then places the last entry there
// and moves it up.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dravo::didoror {

class OpenHeap {
 public:
  using Id = std::uint32_t;

  bool empty() const { return heap.empty(); }
  std::size_t size() const { return heap.size(); }
  std::size_t bytes() const { return heap.capacity() * sizeof(Entry); }

  void push(double f, Id id) {
    heap.push_back({f, id});
    up(heap.size() - 1);
  }
  Id pop() {
    const Id top = heap.front().id;
    const Entry last = heap.back();
    heap.pop_back();
    if (heap.empty()) return top;
    std::size_t hole = 0;
    while (true) {
      std::size_t left = 2 * hole + 1, right = left + 1;
      if (left >= heap.size()) break;
      std::size_t child = left;
      if (right < heap.size() && heap[right].f <= heap[left].f) child = right;
      heap[hole] = heap[child];
      hole = child;
    }
    heap[hole] = last;
    up(hole);
    return top;
  }

  // Every entry's number, in heap order.
  template <typename Visit>
  void for_each(Visit visit) const {
    for (const Entry& e : heap) visit(e.id);
  }
  void clear() { heap.clear(); }

 private:
  struct Entry {
    double f;
    Id id;
  };
  void up(std::size_t i) {
    while (i > 0) {
      std::size_t parent = (i - 1) / 2;
      if (!(heap[parent].f > heap[i].f)) break;
      std::swap(heap[parent], heap[i]);
      i = parent;
    }
  }
  std::vector<Entry> heap;
};

}  // namespace dravo::didoror
