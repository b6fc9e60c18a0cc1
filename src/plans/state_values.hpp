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
//
// A search that keeps many states with equal values (a tree search reaches
// the same values along many interleavings) lets them share one block: a
// StateValuesPool knows the blocks entered in it by their values, and a state
// done with writing swaps its block for an equal one of the pool. A block
// leaves its pool when it is freed or written in place.

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/hash.hpp"
#include "expressions/node.hpp"

namespace dravo {

class StateValuesPool;

// The node ids of the values folded, 0 for an unset slot: the hash of a
// state, which takes no part but its values.
inline std::uint64_t hash_values(const std::vector<Node*>& values) {
  std::uint64_t hash = 0;
  for (const Node* value : values) hash = hash_combine(hash, value == nullptr ? 0 : value->id);
  return hash;
}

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
      leave_pool();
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

  // Takes the pool's block of equal values, or enters this block in the pool.
  inline void share_equal(StateValuesPool& pool);

 private:
  friend class StateValuesPool;
  struct Block {
    std::size_t references;
    std::vector<Node*> values;
    StateValuesPool* pool = nullptr;  // the pool the block is entered in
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
    } else {
      leave_pool();
    }
    return block->values;
  }
  inline void leave_pool() noexcept;
  inline void release() noexcept;

  Block* block;
};

class StateValuesPool {
 public:
  StateValuesPool() = default;
  StateValuesPool(const StateValuesPool&) = delete;
  StateValuesPool& operator=(const StateValuesPool&) = delete;
  // The blocks still alive go on without a pool.
  ~StateValuesPool() {
    for (StateValues::Block* block : blocks) block->pool = nullptr;
  }

  std::size_t size() const { return blocks.size(); }

 private:
  friend class StateValues;
  using Block = StateValues::Block;
  struct ByValues {
    std::size_t operator()(const Block* block) const { return hash_values(block->values); }
    bool operator()(const Block* a, const Block* b) const { return a->values == b->values; }
  };

  std::unordered_set<Block*, ByValues, ByValues> blocks;
};

void StateValues::share_equal(StateValuesPool& pool) {
  if (block == nullptr || block->pool != nullptr) return;
  const auto [entered, added] = pool.blocks.insert(block);
  if (added) {
    block->pool = &pool;
    return;
  }
  Block* equal = *entered;
  ++equal->references;
  release();
  block = equal;
}

void StateValues::leave_pool() noexcept {
  if (block->pool == nullptr) return;
  block->pool->blocks.erase(block);
  block->pool = nullptr;
}

void StateValues::release() noexcept {
  if (block != nullptr && --block->references == 0) {
    leave_pool();
    delete block;
  }
  block = nullptr;
}

}  // namespace dravo
