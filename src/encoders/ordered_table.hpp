#pragma once

// A hash map that iterates in insertion order, so that formulas built by
// walking the encoder's tables come out the same on every run.

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dravo::ltl {

template <typename K, typename V, typename Hash = std::hash<K>>
class OrderedTable {
 public:
  using Entry = std::pair<K, V>;

  // The value under `key`, default-constructed at the end when missing.
  V& operator[](const K& key) {
    auto [it, inserted] = index_.emplace(key, entries_.size());
    if (inserted) entries_.emplace_back(key, V{});
    return entries_[it->second].second;
  }

  // Null when the key is missing.
  const V* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }

  std::size_t size() const { return entries_.size(); }
  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<K, std::size_t, Hash> index_;
};

}  // namespace dravo::ltl
