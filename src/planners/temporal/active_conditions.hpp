#pragma once

// The opening events of the durative conditions in force in a forward search
// state, in address order.
//
// Few conditions are in force at once and most successors leave them as they
// are, so a state holds a pointer to a sorted array that its copies share; a
// change makes a new array. No array for none. Counts are not atomic: the
// states of a search are used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace dravo::tp {
class Event;
}

namespace dravo::tp::ftp {

class ActiveConditions {
 public:
  using const_iterator = Event* const*;

  ActiveConditions() = default;
  ActiveConditions(const ActiveConditions& other) : block(other.block) {
    if (block != nullptr) ++block->references;
  }
  ActiveConditions(ActiveConditions&& other) noexcept
      : block(std::exchange(other.block, nullptr)) {}
  ActiveConditions& operator=(const ActiveConditions& other) {
    ActiveConditions copy(other);
    std::swap(block, copy.block);
    return *this;
  }
  ActiveConditions& operator=(ActiveConditions&& other) noexcept {
    std::swap(block, other.block);
    return *this;
  }
  ~ActiveConditions() { release(block); }

  bool empty() const { return block == nullptr; }
  std::size_t size() const { return block == nullptr ? 0 : block->size; }
  const_iterator begin() const { return block == nullptr ? nullptr : block->items(); }
  const_iterator end() const { return block == nullptr ? nullptr : block->items() + block->size; }
  // end() when `event` is not in force.
  const_iterator find(const Event* event) const;
  std::size_t count(const Event* event) const { return find(event) == end() ? 0 : 1; }

  // Adds `event` unless it is in force already.
  void insert(Event* event);
  void erase(const_iterator position);

 private:
  struct Block {
    std::uint32_t references;
    std::uint32_t size;
    Event** items() { return reinterpret_cast<Event**>(this + 1); }
    Event* const* items() const { return reinterpret_cast<Event* const*>(this + 1); }
  };
  static_assert(sizeof(Block) % alignof(Event*) == 0);

  static Block* make_block(std::size_t size);
  static void release(Block* block) noexcept;

  Block* block = nullptr;
};

}  // namespace dravo::tp::ftp
