#pragma once

// The blocks that the networks of one family share by content (see
// temporal_network.hpp): a table of pointers by open addressing, linear
// probing, at most half full. A search enters and drops hundreds of thousands
// of blocks; a node-based set would allocate and free one node for each.
//
// A block's content must not change while it is entered. `Block::ByContent`
// hashes and compares blocks.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dravo {

template <typename Block>
class TNSharedSet {
 public:
  using ByContent = typename Block::ByContent;

  // An entered block equal to `block`, or null. `hash` is ByContent's hash of
  // `block`; with null, the place `block` goes is kept for `enter`.
  Block* find(const Block* block, std::size_t hash) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
      const Slot& slot = slots[i];
      if (slot.block == nullptr) {
        vacant = i;
        return nullptr;
      }
      if (slot.hash == hash && ByContent{}(slot.block, block)) return slot.block;
    }
  }

  // Enters `block`, for which find() just gave null.
  void enter(Block* block, std::size_t hash) {
    slots[vacant] = Slot{block, hash};
    if (++count * 2 > slots.size()) grow();
  }

  // Takes out an entered block.
  void erase(const Block* block) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = home(ByContent{}(block));
    while (slots[i].block != block) i = (i + 1) & mask;
    // Moves back each later entry of the run that may sit at the hole.
    for (std::size_t j = (i + 1) & mask; slots[j].block != nullptr; j = (j + 1) & mask) {
      const std::size_t wanted = home(slots[j].hash);
      if (((j - wanted) & mask) >= ((j - i) & mask)) {
        slots[i] = slots[j];
        i = j;
      }
    }
    slots[i] = Slot{};
    --count;
  }

  std::size_t size() const { return count; }

 private:
  struct Slot {
    Block* block = nullptr;
    std::size_t hash = 0;
  };

  // The ByContent hashes mix their words by shifts and adds: a multiplication
  // spreads them over the high bits, which pick the slot.
  std::size_t home(std::size_t hash) const {
    return static_cast<std::size_t>((std::uint64_t{hash} * 0x9E3779B97F4A7C15ull) >> shift);
  }

  void grow() {
    std::vector<Slot> old(slots.size() * 2);
    old.swap(slots);
    --shift;
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.block == nullptr) continue;
      std::size_t i = home(slot.hash);
      while (slots[i].block != nullptr) i = (i + 1) & mask;
      slots[i] = slot;
    }
  }

  static constexpr unsigned kFirstBits = 4;
  std::vector<Slot> slots = std::vector<Slot>(std::size_t{1} << kFirstBits);
  unsigned shift = 64 - kFirstBits;
  std::size_t count = 0;
  std::size_t vacant = 0;
};

}  // namespace dravo
