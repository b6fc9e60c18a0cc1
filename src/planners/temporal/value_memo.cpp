#include "planners/temporal/value_memo.hpp"

#include <algorithm>

namespace dravo::tp {

// One multiplication a word (a key has a word per held value, and the
// search hashes one per state), the high bits folded in at the end.
std::uint64_t ValueMemo::hash(std::span<const Word> key) {
  std::uint64_t h = key.size();
  for (Word word : key) h = (h ^ word) * 0x9e3779b97f4a7c15ULL;
  return h ^ (h >> 32);
}

bool ValueMemo::matches(const Entry& entry, std::span<const Word> key, std::uint64_t hash) const {
  return entry.hash == hash && entry.size == key.size() &&
         std::equal(key.begin(), key.end(), words.begin() + static_cast<long>(entry.begin));
}

std::optional<double> ValueMemo::find(std::span<const Word> key, std::uint64_t hash) const {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    if (slots[i] == 0) return std::nullopt;
    const Entry& entry = entries[slots[i] - 1];
    if (matches(entry, key, hash)) return entry.value;
  }
}

void ValueMemo::add(std::span<const Word> key, std::uint64_t hash, double value) {
  // The table holds at least two slots an entry.
  const std::size_t bytes = (words.size() + key.size()) * sizeof(Word) +
                            (entries.size() + 1) * (sizeof(Entry) + 2 * sizeof(std::uint32_t));
  if (bytes > kMaxBytes) clear();
  entries.push_back(Entry{hash, words.size(), key.size(), value});
  words.insert(words.end(), key.begin(), key.end());
  if (2 * entries.size() > slots.size()) {
    grow();
    return;
  }
  const std::size_t mask = slots.size() - 1;
  std::size_t i = hash & mask;
  while (slots[i] != 0) i = (i + 1) & mask;
  slots[i] = static_cast<std::uint32_t>(entries.size());
}

void ValueMemo::grow() {
  slots.assign(2 * slots.size(), 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    std::size_t i = entries[e].hash & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = static_cast<std::uint32_t>(e + 1);
  }
}

void ValueMemo::clear() {
  words.clear();
  entries.clear();
  slots.assign(64, 0);
}

}  // namespace dravo::tp
