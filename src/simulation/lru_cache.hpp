#pragma once

// A least-recently-used map of fixed capacity. `entries` holds the pairs,
// most recently put or hit first; `positions` finds a key's entry. Users look
// a key up themselves (find() and touch()) and store through put().

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace dravo {

template <typename K, typename V, typename Hash>
class LRUCache {
 public:
  using Entries = std::list<std::pair<K, V>>;

  explicit LRUCache(std::size_t capacity) : capacity(capacity) {}

  // The entry of `key` moved to the front, or null.
  const V* find(const K& key) {
    const auto found = positions.find(key);
    if (found == positions.end()) return nullptr;
    if (found->second != entries.begin()) {
      entries.splice(entries.begin(), entries, found->second);
    }
    return &found->second->second;
  }

  // Stores (key, value) in front, replacing an older entry of the key; the
  // least recently used entry leaves when the cache grows beyond capacity
  // (at once with capacity 0).
  void put(const K& key, V value) {
    entries.emplace_front(key, std::move(value));
    const auto old = positions.find(key);
    if (old != positions.end()) {
      entries.erase(old->second);
      positions.erase(old);
    }
    positions.emplace(key, entries.begin());
    if (positions.size() > capacity) {
      positions.erase(entries.back().first);
      entries.pop_back();
    }
  }

  std::size_t size() const { return positions.size(); }

  Entries entries;
  std::unordered_map<K, typename Entries::iterator, Hash> positions;
  std::size_t capacity;
};

}  // namespace dravo
