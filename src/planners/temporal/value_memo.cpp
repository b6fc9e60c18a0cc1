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

bool ValueMemo::matches(const Entry& entry, std::span<const Word> key) const {
  return entry.size == key.size() &&
         std::equal(key.begin(), key.end(), words.begin() + static_cast<long>(entry.begin));
}

std::optional<double> ValueMemo::find(std::span<const Word> key) const {
  auto found = last.find(hash(key));
  if (found == last.end()) return std::nullopt;
  for (std::uint32_t e = found->second; e != kNone; e = entries[e].next) {
    if (matches(entries[e], key)) return entries[e].value;
  }
  return std::nullopt;
}

void ValueMemo::add(std::span<const Word> key, double value) {
  if (words.size() + key.size() > kMaxWords || entries.size() >= kNone) return;
  const auto number = static_cast<std::uint32_t>(entries.size());
  auto [slot, fresh] = last.try_emplace(hash(key), number);
  entries.push_back(Entry{words.size(), static_cast<std::uint32_t>(key.size()),
                          fresh ? kNone : slot->second, value});
  slot->second = number;
  words.insert(words.end(), key.begin(), key.end());
}

void ValueMemo::clear() {
  words.clear();
  entries.clear();
  last.clear();
}

}  // namespace dravo::tp
