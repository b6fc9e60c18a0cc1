#pragma once

// The values of a search state, shared between copies until one of them
// writes (copy on write).
//
// A successor of the forward temporal search often changes no value at all
// (it opens an action or passes a condition), and the search keeps hundreds
// of thousands of states: those states hold their parent's values instead of
// a copy. Reads go through the shared block; a write to values held by more
// than one state first gives the writer a copy of its own. Assigning values
// of the same length to values held once overwrites them in place, so a
// planner that reuses a scratch state keeps its storage. Counts are not
// atomic: the states of a search are used by one thread at a time.

#include <cstddef>
#include <utility>
#include <vector>

#include "expressions/node.hpp"

namespace dravo {

class StateValues {
 public:
  // n unset values; no storage for none.
  explicit StateValues(std::size_t n)
      : block(n == 0 ? nullptr : new Block{1, std::vector<Node*>(n, nullptr)}) {}
  // Copies, moves included, share the block: a moved-from state stays whole.
  StateValues(const StateValues& other) : block(other.block) {
    if (block != nullptr) ++block->references;
  }
  StateValues& operator=(const StateValues& other) {
    if (block == other.block) return *this;
    if (block != nullptr && other.block != nullptr && block->references == 1 &&
        block->values.size() == other.block->values.size()) {
      block->values = other.block->values;
      return *this;
    }
    release();
    block = other.block;
    if (block != nullptr) ++block->references;
    return *this;
  }
  ~StateValues() { release(); }

  const std::vector<Node*>& vector() const { return block == nullptr ? none() : block->values; }
  std::size_t size() const { return vector().size(); }
  Node* operator[](std::size_t i) const { return block->values[i]; }
  // The slot, the values made this state's own first.
  Node*& operator[](std::size_t i) { return own()[i]; }
  // std::out_of_range beyond the last slot.
  Node* at(std::size_t i) const { return vector().at(i); }
  Node*& at(std::size_t i) {
    if (i >= size()) (void)vector().at(i);  // throws
    return own()[i];
  }

  bool operator==(const StateValues& other) const {
    return block == other.block || vector() == other.vector();
  }

 private:
  struct Block {
    std::size_t references;
    std::vector<Node*> values;
  };

  static const std::vector<Node*>& none() {
    static const std::vector<Node*> empty;
    return empty;
  }
  std::vector<Node*>& own() {
    if (block->references != 1) {
      auto* copy = new Block{1, block->values};
      --block->references;
      block = copy;
    }
    return block->values;
  }
  void release() noexcept {
    if (block != nullptr && --block->references == 0) delete block;
    block = nullptr;
  }

  Block* block;
};

}  // namespace dravo
