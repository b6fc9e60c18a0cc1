#pragma once

// NodeMemo<T>: the value a walker computed for each node it visited.
//
// An open-addressing table from node to its value, the values themselves in
// chunks that double in size: a walk stores one value per node, and a
// node-based hash map would allocate one entry for each. A stored value
// never moves, so a reference to it stays valid until clear(). An empty
// memo allocates nothing (walkers are often made for one small expression).
// The table is hashed by node address (Fibonacci hashing) and never
// iterated, so its layout orders nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "expressions/node.hpp"

namespace dravo::model {

template <typename T>
class NodeMemo {
 public:
  NodeMemo() = default;
  NodeMemo(const NodeMemo&) = delete;
  NodeMemo& operator=(const NodeMemo&) = delete;
  ~NodeMemo() {
    destroy_values();
    for (std::size_t k = 0; k < chunks_.size(); ++k) ::operator delete(chunks_[k]);
  }

  // The stored value of `node`, or null.
  const T* find(const Node* node) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = home(node);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.node == node) return slot.value;
      if (slot.node == nullptr) return nullptr;
    }
  }

  // Stores `value` unless the node has one already.
  void emplace(const Node* node, T value) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    std::size_t i = home(node);
    while (slots_[i].node != nullptr) {
      if (slots_[i].node == node) return;
      i = (i + 1) & mask_;
    }
    T* stored = store(std::move(value));
    slots_[i] = Slot{node, stored};
  }

  // Forgets every value. The table is kept for reuse when it was well used,
  // and let go when it is much bigger than its last use: a walker cleared
  // after each of many small walks must not wipe a table once grown for a
  // big one each time.
  void clear() {
    if (size_ == 0) return;
    const bool sparse = slots_.size() > 1024 && size_ * 8 < slots_.size();
    destroy_values();
    if (sparse) {
      std::vector<Slot>().swap(slots_);
      mask_ = 0;
      shift_ = 64;
    } else {
      std::memset(static_cast<void*>(slots_.data()), 0, slots_.size() * sizeof(Slot));
    }
  }

 private:
  struct Slot {
    const Node* node;
    T* value;
  };

  // Chunk k holds kFirstChunk << k values.
  static constexpr std::size_t kFirstChunk = 16;
  static constexpr unsigned kFirstChunkBits = 4;

  static std::pair<std::size_t, std::size_t> place(std::size_t index) {
    const std::size_t j = index + kFirstChunk;
    const std::size_t k = 63 - static_cast<std::size_t>(__builtin_clzll(j)) - kFirstChunkBits;
    return {k, j - (kFirstChunk << k)};
  }

  T* store(T value) {
    const auto [k, offset] = place(size_);
    if (k == chunks_.size()) {
      chunks_.reserve(k + 1);
      chunks_.push_back(static_cast<T*>(::operator new(sizeof(T) * (kFirstChunk << k))));
    }
    T* stored = new (chunks_[k] + offset) T(std::move(value));
    ++size_;
    return stored;
  }

  void destroy_values() {
    for (std::size_t i = 0; i < size_; ++i) {
      const auto [k, offset] = place(i);
      chunks_[k][offset].~T();
    }
    size_ = 0;
  }

  // By the node's address, not its id: a lookup or a rehash then reads no
  // node, which in a big problem is most often out of the caches.
  std::size_t home(const Node* node) const {
    // Nodes are 8-byte aligned: the low bits, always 0, are dropped.
    const auto address = reinterpret_cast<std::uintptr_t>(node) >> 3;
    return static_cast<std::size_t>((address * 0x9e3779b97f4a7c15ULL) >> shift_);
  }

  void grow() {
    const std::size_t count = slots_.empty() ? 16 : slots_.size() * 2;
    std::vector<Slot> old(count, Slot{nullptr, nullptr});
    old.swap(slots_);
    mask_ = count - 1;
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(count));
    for (const Slot& slot : old) {
      if (slot.node == nullptr) continue;
      std::size_t i = home(slot.node);
      while (slots_[i].node != nullptr) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::vector<T*> chunks_;
  std::size_t size_ = 0;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
};

}  // namespace dravo::model
