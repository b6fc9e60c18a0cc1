#pragma once

// What a nested scope changed in a name table (the resolver's type table or
// substitution map): the entries it overwrote, with their earlier values, and
// the keys it introduced. Leaving the scope puts the table back as it was.

#include <unordered_map>
#include <vector>

namespace dravo {

template <typename Key, typename Value>
struct ScopeChanges {
  std::unordered_map<Key, Value> saved;
  std::vector<Key> added;
};

// table[key] = value, recording in `saved` or `added` what was there before
// the scope began: a key entered twice in one scope keeps its first record, so
// leaving the scope never lets one of the scope's own entries survive it.
template <typename Table, typename Key, typename Value>
void enter_scoped(Table& table, std::unordered_map<Key, Value>& saved, std::vector<Key>& added,
                  const Key& key, const Value& value) {
  auto existing = table.find(key);
  if (existing != table.end()) {
    saved.try_emplace(key, existing->second);
  } else {
    added.push_back(key);
  }
  table[key] = value;
}

// Restores the saved entries, then erases the added keys.
template <typename Table, typename Key, typename Value>
void leave_scope(Table& table, const ScopeChanges<Key, Value>& changes) {
  for (const auto& [key, value] : changes.saved) table[key] = value;
  for (const auto& key : changes.added) table.erase(key);
}

}  // namespace dravo
