#pragma once

// InternTable<Key, Value, Hash>: the one value kept for each key, for the
// interning tables that may hold thousands of numbers (a problem's times and
// their types). A node-based map reaches an entry through two other places in
// memory and is destroyed in no order of memory; once such a table outgrows
// the caches, each of those steps waits on main memory, and thousands of
// timed literals cost more than in proportion. Here the entries lie in a
// deque, in the order they came (its small blocks neither move entries nor
// ask for one big block, which malloc would hand back to the system and take
// again at each use), and a table of small slots (a part of the hash and the
// entry's place) finds them. Entries stay until clear().

#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dravo {

// A table that is filled once and read, its entries never referred to while
// it grows, may keep them in a vector (Entries) instead: one block, which
// reserve sizes at once, and places found without the deque's arithmetic.
template <typename Key, typename Value, typename Hash,
          typename Entries = std::deque<std::pair<Key, Value>>>
class InternTable {
 public:
  using Entry = std::pair<Key, Value>;

  // The value kept for `key`, or null.
  Value* find(const Key& key) {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[locate(key, mixed_hash(key))];
    return slot.place == 0 ? nullptr : &entries_[slot.place - 1].second;
  }
  const Value* find(const Key& key) const { return const_cast<InternTable*>(this)->find(key); }

  // The value kept for `key`, a value-initialised one added when there is
  // none. The reference holds until the next entry is added.
  Value& operator[](const Key& key) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    const std::uint64_t hash = mixed_hash(key);
    Slot& slot = slots_[locate(key, hash)];
    if (slot.place != 0) return entries_[slot.place - 1].second;
    if (count_ >= kMaxEntries) throw std::length_error("interning table full");
    Entry& entry = entries_.emplace_back(key, Value());
    slot = Slot{tag_of(hash), static_cast<std::uint32_t>(++count_)};
    return entry.second;
  }

  std::size_t size() const { return count_; }
  // The entries in the order they were added.
  typename Entries::iterator begin() { return entries_.begin(); }
  typename Entries::iterator end() { return entries_.end(); }
  typename Entries::const_iterator begin() const { return entries_.begin(); }
  typename Entries::const_iterator end() const { return entries_.end(); }

  // Room for `count` entries in all, so that adding them places none again.
  void reserve(std::size_t count) {
    std::size_t slots = slots_.empty() ? 16 : slots_.size();
    while (count * 4 > slots * 3) slots *= 2;
    if (slots > slots_.size()) grow_to(slots);
    if constexpr (requires { entries_.reserve(count); }) entries_.reserve(count);
  }

  void clear() {
    entries_.clear();
    slots_.clear();
    count_ = 0;
  }

 private:
  struct Slot {
    std::uint32_t tag;    // bits of the hash, to pass over most other keys unread
    std::uint32_t place;  // 1 + the entry's index; 0 for an empty slot
  };
  static constexpr std::size_t kMaxEntries = 0xffffffffu;

  std::uint64_t mixed_hash(const Key& key) const {
    return static_cast<std::uint64_t>(hash_(key)) * 0x9e3779b97f4a7c15ULL;
  }
  // The high bits, the best mixed ones: they choose the slot too, so growing
  // the table places every entry again from its tag, without reading a key.
  static std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  // The slot of `key`, or the empty slot where it belongs.
  std::size_t locate(const Key& key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tag_of(hash);
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.place == 0) return i;
      if (slot.tag == tag && entries_[slot.place - 1].first == key) return i;
    }
  }

  // The high bits of the mixed hash, the best mixed ones.
  std::size_t home(std::uint64_t hash) const { return home_of_tag(tag_of(hash)); }
  std::size_t home_of_tag(std::uint32_t tag) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(tag) << 32) >> shift_) &
           (slots_.size() - 1);
  }

  void grow() { grow_to(slots_.empty() ? 16 : slots_.size() * 2); }

  // `count`, a power of two, slots in place of the present ones.
  void grow_to(std::size_t count) {
    std::vector<Slot> old(count, Slot{0, 0});
    old.swap(slots_);
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(count));
    const std::size_t mask = count - 1;
    for (const Slot& slot : old) {
      if (slot.place == 0) continue;
      std::size_t i = home_of_tag(slot.tag);
      while (slots_[i].place != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  Entries entries_;
  // entries_.size(), which a deque works out from its blocks at each call.
  std::size_t count_ = 0;
  std::vector<Slot> slots_;  // a power of two of them, at most three quarters used
  unsigned shift_ = 64;
  Hash hash_;
};

}  // namespace dravo
