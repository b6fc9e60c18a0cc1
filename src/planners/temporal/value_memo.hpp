#pragma once

// The values a heuristic gave, by what it read of the states.
//
// A temporal search reaches the same values, with the same actions running
// at the same stages, along many interleavings (with other networks, other
// paths and other todo lists): a heuristic that reads only the values and
// the stages gives all of them the value it gave the first, bit for bit, as
// it runs the same steps on the same input. A key is whatever the heuristic
// reads, as a list of words; equal lists give equal values. The keys live
// one after another in one array, found through an open-addressing table of
// entry numbers. A key that would take them past kMaxBytes first empties the
// memo: the states a search meets again are mostly the recent ones' siblings,
// and memory stays bounded (an evaluation the memo forgot simply runs again).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dravo::tp {

class ValueMemo {
 public:
  using Word = std::uint64_t;

  static std::uint64_t hash(std::span<const Word> key);
  // The value kept under `key`, of hash `hash`, if any.
  std::optional<double> find(std::span<const Word> key, std::uint64_t hash) const;
  // Keeps `value` under `key`, which find() did not know.
  void add(std::span<const Word> key, std::uint64_t hash, double value);
  void clear();

 private:
  static constexpr std::size_t kMaxBytes = std::size_t{2} << 20;
  struct Entry {
    std::uint64_t hash;
    std::size_t begin;
    std::size_t size;
    double value;
  };

  bool matches(const Entry& entry, std::span<const Word> key, std::uint64_t hash) const;
  // Doubles the table (kept at most half full) and enters every entry anew.
  void grow();

  std::vector<Word> words;
  std::vector<Entry> entries;
  // Entry number + 1, 0 for a free slot; the size a power of two.
  std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(64, 0);
};

}  // namespace dravo::tp
