#pragma once

// The blocks that the networks of one family share by content (see
// temporal_network.hpp): a table of pointers by open addressing, linear
// probing, at most half full, with each entry's distance from its home slot. A search enters and drops hundreds of thousands
// of blocks; a node-based set would allocate and free one node for each.
//
// A block's content must not change while it is entered. `Block::ByContent`
// hashes and compares blocks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dravo {

template <typename Block>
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
      if (distance[i] == d && ByContent{}(entered, block)) return entered;
    }
  }

  // Enters `block`, for which find() just gave null.
  void enter(Block* block, std::size_t hash) {
    if (vacant_distance > kMaxDistance) {
      grow();
      while (!place(block, hash)) grow();
    } else {
      blocks[vacant] = block;
      distance[vacant] = static_cast<Distance>(vacant_distance);
    }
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
      if (distance[j] >= gap) {
        blocks[i] = blocks[j];
        distance[i] = static_cast<Distance>(distance[j] - gap);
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
  // of blocks): a hash is worked out again only when the table grows.
  using Distance = std::uint16_t;
  static constexpr std::size_t kMaxDistance = 0xFFFF;

  // The ByContent hashes mix their words by shifts and adds: a multiplication
  // spreads them over the high bits, which pick the slot.
  std::size_t home(std::size_t hash) const {
    return static_cast<std::size_t>((std::uint64_t{hash} * 0x9E3779B97F4A7C15ull) >> shift);
  }

  // Puts `block` in the first free slot from its home; false if that is
  // farther than a distance holds.
  bool place(Block* block, std::size_t hash) {
    const std::size_t mask = blocks.size() - 1;
    const std::size_t start = home(hash);
    std::size_t d = 0;
    while (blocks[(start + d) & mask] != nullptr) ++d;
    if (d > kMaxDistance) return false;
    blocks[(start + d) & mask] = block;
    distance[(start + d) & mask] = static_cast<Distance>(d);
    return true;
  }

  // Doubles the table until every entry has its place.
  void grow() {
    const std::vector<Block*> old = std::move(blocks);
    std::size_t size = old.size();
    for (bool placed = false; !placed;) {
      size *= 2;
      --shift;
      blocks.assign(size, nullptr);
      distance.assign(size, 0);
      placed = std::all_of(old.begin(), old.end(), [this](Block* block) {
        return block == nullptr || place(block, ByContent{}(block));
      });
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
