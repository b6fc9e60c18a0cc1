#pragma once

// The values a heuristic gave, by what it read of the states.
//
// A temporal search reaches the same values, with the same actions running
// at the same stages, along many interleavings (with other networks, other
// paths and other todo lists): a heuristic that reads only the values and
// the stages gives all of them the value it gave the first, bit for bit, as
// it runs the same steps on the same input. A key is whatever the heuristic
// reads, as a list of words; equal lists give equal values. The keys live
// one after another in one array; past kMaxWords, new keys are no longer
// kept (their evaluations simply run).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace dravo::tp {

class ValueMemo {
 public:
  using Word = std::uint64_t;

  // The value kept under `key`, if any.
  std::optional<double> find(std::span<const Word> key) const;
  // Keeps `value` under `key`, which find() did not know, while there is
  // room.
  void add(std::span<const Word> key, double value);
  void clear();

 private:
  static constexpr std::size_t kMaxWords = std::size_t{1} << 22;
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  struct Entry {
    std::size_t begin;
    std::uint32_t size;
    // The entry added before it with the same hash, kNone for none.
    std::uint32_t next;
    double value;
  };

  static std::uint64_t hash(std::span<const Word> key);
  bool matches(const Entry& entry, std::span<const Word> key) const;

  std::vector<Word> words;
  std::vector<Entry> entries;
  // The last entry added with each hash.
  std::unordered_map<std::uint64_t, std::uint32_t> last;
};

}  // namespace dravo::tp
