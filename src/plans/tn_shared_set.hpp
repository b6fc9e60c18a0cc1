#pragma once

// The blocks that the networks of one family share by content (see
// temporal_network.hpp): a table of pointers by open addressing, linear
// probing, at most half full, with each entry's distance from its home slot.
// A search enters and drops hundreds of thousands of blocks; a node-based set
// would allocate and free one node for each.
//
// A block's content must not change while it is entered. `Block::ByContent`
// hashes and compares blocks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dravo {

// `Distance` is the unsigned type an entry's distance from its home slot is
// kept in (below).
template <typename Block, typename Distance = std::uint16_t>
class TNSharedSet {
 public:
  using ByContent = typename Block::ByContent;

  // An entered block equal to `block`, or null. `hash` is ByContent's hash of
  // `block`; with null, the place `block` goes is kept for `enter`. Only the
  // entries of the same home slot are compared.
  Block* find(const Block* block, std::size_t hash) {
    const std::size_t mask = blocks.size() - 1;
    const std::size_t start = home(hash);
    for (std::size_t d = 0;; ++d) {
      const std::size_t i = (start + d) & mask;
      Block* entered = blocks[i];
      if (entered == nullptr) {
        vacant = i;
        vacant_distance = d;
        return nullptr;
      }
      if (distance[i] == kept(d) && ByContent{}(entered, block)) return entered;
    }
  }

  // Enters `block`, for which find() just gave null.
  void enter(Block* block) {
    blocks[vacant] = block;
    distance[vacant] = kept(vacant_distance);
    if (++count * 2 > blocks.size()) grow();
  }

  // Takes out an entered block.
  void erase(const Block* block) {
    const std::size_t mask = blocks.size() - 1;
    std::size_t i = home(ByContent{}(block));
    while (blocks[i] != block) i = (i + 1) & mask;
    // Moves back each later entry of the run that may sit at the hole.
    for (std::size_t j = (i + 1) & mask; blocks[j] != nullptr; j = (j + 1) & mask) {
      const std::size_t gap = (j - i) & mask;
      const std::size_t d = distance_at(j);
      if (d >= gap) {
        blocks[i] = blocks[j];
        distance[i] = kept(d - gap);
        i = j;
      }
    }
    blocks[i] = nullptr;
    distance[i] = 0;
    --count;
  }

  std::size_t size() const { return count; }

 private:
  // How far an entry sits past its home slot. The table holds a block's
  // address and this, not its hash (a search enters hundreds of thousands
  // of blocks): a hash is worked out again when the table grows, and for an
  // entry farther than a Distance holds, which keeps the largest.
  static constexpr std::size_t kFar = static_cast<Distance>(~Distance{0});
  static Distance kept(std::size_t d) { return static_cast<Distance>(std::min(d, kFar)); }
  std::size_t distance_at(std::size_t i) const {
    if (distance[i] < kFar) return distance[i];
    return (i - home(ByContent{}(blocks[i]))) & (blocks.size() - 1);
  }

  // The ByContent hashes mix their words by shifts and adds: a multiplication
  // spreads them over the high bits, which pick the slot.
  std::size_t home(std::size_t hash) const {
    return static_cast<std::size_t>((std::uint64_t{hash} * 0x9E3779B97F4A7C15ull) >> shift);
  }

  void grow() {
    const std::vector<Block*> old = std::move(blocks);
    blocks.assign(old.size() * 2, nullptr);
    distance.assign(blocks.size(), 0);
    --shift;
    const std::size_t mask = blocks.size() - 1;
    for (Block* block : old) {
      if (block == nullptr) continue;
      const std::size_t start = home(ByContent{}(block));
      std::size_t d = 0;
      while (blocks[(start + d) & mask] != nullptr) ++d;
      blocks[(start + d) & mask] = block;
      distance[(start + d) & mask] = kept(d);
    }
  }

  static constexpr unsigned kFirstBits = 4;
  std::vector<Block*> blocks = std::vector<Block*>(std::size_t{1} << kFirstBits, nullptr);
  std::vector<Distance> distance = std::vector<Distance>(std::size_t{1} << kFirstBits, 0);
  unsigned shift = 64 - kFirstBits;
  std::size_t count = 0;
  std::size_t vacant = 0;
  std::size_t vacant_distance = 0;
};

}  // namespace dravo
