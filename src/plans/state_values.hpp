#pragma once

// The values of a search state, shared between copies until one of them
// writes (copy on write), and the table of slots whose values never change.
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
// Most slots of a grounded problem are static facts that no step writes. A
// search that knows which slots can change gives its states a FixedSlots
// table (fix): the block then holds the changing slots only ("held" values,
// in slot order) and every other slot reads the table, which all states of
// the search share. Copying, hashing and comparing a state cost its held
// values; a slot is still read by its number through operator[] and at().
// States of one table compare by their held values; states of different
// tables are different. Writing a slot of the table (no planner's step does)
// first gives the state every value in a block of its own, without table.
//
// A search that keeps many states with equal values (a tree search reaches
// the same values along many interleavings) lets them share one block: a
// StateValuesPool knows the blocks entered in it by their values, and a state
// done with writing swaps its block for an equal one of the pool. A block
// leaves its pool when it is freed or written in place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/hash.hpp"
#include "expressions/node.hpp"

namespace dravo {

class StateValuesPool;

// The node ids of the values folded, 0 for an unset slot: the hash of a
// state, which takes no part but its (held) values.
inline std::uint64_t hash_values(const std::vector<Node*>& values) {
  std::uint64_t hash = 0;
  for (const Node* value : values) hash = hash_combine(hash, value == nullptr ? 0 : value->id);
  return hash;
}

// Which slots of the states of one search can change, and the values of the
// others. Built once by the planner, shared by its states.
class FixedSlots {
 public:
  // The place of a slot whose value is in the table.
  static constexpr std::uint32_t kFixed = static_cast<std::uint32_t>(-1);

  // `values`: a value for every slot; `changing`: the slots that steps may
  // write, ascending and below values.size(). Their values are the states'.
  FixedSlots(std::vector<Node*> values, const std::vector<std::size_t>& changing)
      : values_(std::move(values)), place_(values_.size(), kFixed), held_(changing) {
    for (std::size_t i = 0; i < held_.size(); ++i) {
      place_[held_[i]] = static_cast<std::uint32_t>(i);
      values_[held_[i]] = nullptr;
    }
  }

  std::size_t size() const { return values_.size(); }
  // The changing slots in slot order: a state holds their values in this order.
  const std::vector<std::size_t>& held_slots() const { return held_; }
  // The slot's position among the held values, kFixed for a slot of the table.
  std::uint32_t place(std::size_t slot) const { return place_[slot]; }
  // The value of a slot of the table; null for a changing slot.
  Node* value(std::size_t slot) const { return values_[slot]; }

 private:
  std::vector<Node*> values_;
  std::vector<std::uint32_t> place_;
  std::vector<std::size_t> held_;
};

class StateValues {
 public:
  // n unset values, without table; no storage for none.
  explicit StateValues(std::size_t n)
      : block(n == 0 ? nullptr : new Block{1, std::vector<Node*>(n, nullptr)}) {}
  // Copies, moves included, share the block: a moved-from state stays whole.
  StateValues(const StateValues& other) : block(other.block) {
    if (block != nullptr) ++block->references;
  }
  StateValues& operator=(const StateValues& other) {
    if (block == other.block) return *this;
    if (block != nullptr && other.block != nullptr && block->references == 1 &&
        block->fixed == other.block->fixed && block->values.size() == other.block->values.size()) {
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

  // The values the state holds: every slot's without a table, the changing
  // slots' (in the table's held_slots() order) with one.
  const std::vector<Node*>& held() const { return block == nullptr ? none() : block->values; }
  // The held value at `place` (a FixedSlots::place); not checked.
  Node* held(std::size_t place) const { return block->values[place]; }
  // Writes the held value at `place`, the values made this state's own first
  // when they differ.
  void write_held(std::size_t place, Node* value) {
    if (block->values[place] != value) own()[place] = value;
  }
  // The held values made this state's own, to write in place; valid until
  // the state is copied or written otherwise. The state holds at least one.
  Node** own_held() { return own().data(); }
  const FixedSlots* fixed() const { return block == nullptr ? nullptr : block->fixed.get(); }

  // The number of slots, held or fixed.
  std::size_t size() const {
    const FixedSlots* table = fixed();
    return table != nullptr ? table->size() : held().size();
  }
  // The slot's value, wherever it is; the index is not checked.
  Node* operator[](std::size_t i) const {
    const FixedSlots* table = block->fixed.get();
    if (table == nullptr) return block->values[i];
    const std::uint32_t place = table->place(i);
    return place == FixedSlots::kFixed ? table->value(i) : block->values[place];
  }
  // std::out_of_range beyond the last slot.
  Node* at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("StateValues::at");
    return (*this)[i];
  }
  // Writes the slot; a slot of the table is written after the state took
  // every value into a block of its own. std::out_of_range beyond the last.
  void set(std::size_t i, Node* value) {
    if (i >= size()) throw std::out_of_range("StateValues::set");
    const FixedSlots* table = fixed();
    if (table == nullptr) {
      own()[i] = value;
      return;
    }
    const std::uint32_t place = table->place(i);
    if (place != FixedSlots::kFixed) {
      own()[place] = value;
      return;
    }
    unfix();
    own()[i] = value;
  }

  // Keeps only the changing slots of `table`, whose size must be this
  // state's; InternalError when a value differs from the table's.
  void fix(std::shared_ptr<const FixedSlots> table);

  bool operator==(const StateValues& other) const {
    return block == other.block || (fixed() == other.fixed() && held() == other.held());
  }

  // Takes the pool's block of equal values, or enters this block in the pool.
  inline void share_equal(StateValuesPool& pool);

 private:
  friend class StateValuesPool;
  struct Block {
    std::size_t references;
    std::vector<Node*> values;
    std::shared_ptr<const FixedSlots> fixed = nullptr;
    StateValuesPool* pool = nullptr;  // the pool the block is entered in
  };

  static const std::vector<Node*>& none() {
    static const std::vector<Node*> empty;
    return empty;
  }
  std::vector<Node*>& own() {
    if (block->references != 1) {
      auto* copy = new Block{1, block->values, block->fixed};
      --block->references;
      block = copy;
    } else {
      leave_pool();
    }
    return block->values;
  }
  // Every slot's value in a block of this state's own, without table.
  void unfix();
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
    bool operator()(const Block* a, const Block* b) const {
      return a->fixed == b->fixed && a->values == b->values;
    }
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
