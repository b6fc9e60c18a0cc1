#pragma once

// Two-way map between the labels by which callers name time points and the
// unsigned ids the temporal networks work with. Ids are given 0, 1, 2, ... in
// order of first use. One interpreter numbers the points of many networks, so
// it must outlive them all.
//
// The search asks for the id of two labels per constraint it adds, so the
// lookup is an open-addressing table of ids, each slot with a fingerprint of
// its label's hash so that a probe rarely compares labels. Labels are kept in
// a deque: references to them stay valid as new ids are given out.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "core/errors.hpp"
#include "plans/label_hash.hpp"

namespace dravo {

template <typename L>
class TNInterpreter {
 public:
  // The label's id, given out on first use.
  std::uint32_t get_id(const L& label);

  // The label's id, nothing if it has none yet.
  std::optional<std::uint32_t> find_id(const L& label) const;

  // The label of an id; InternalError if this interpreter never gave it out.
  const L& get_label(std::uint32_t id) const;

  // The number of ids given out, the next id.
  std::uint32_t size() const { return static_cast<std::uint32_t>(labels.size()); }

 private:
  struct Slot {
    std::uint32_t fingerprint;
    std::uint32_t id_plus_one;  // 0 for an empty slot
  };

  static std::uint64_t mixed_hash(const L& label) {
    return static_cast<std::uint64_t>(TNLabelHash<L>{}(label)) * 0x9e3779b97f4a7c15ull;
  }
  // The slot of the label, or the empty slot where it would go.
  std::size_t probe(const L& label, std::uint64_t hash) const;
  void grow();

  std::deque<L> labels;     // by id
  std::vector<Slot> slots;  // a power of two of them, at most half full
};

template <typename L>
std::size_t TNInterpreter<L>::probe(const L& label, std::uint64_t hash) const {
  const std::size_t mask = slots.size() - 1;
  const auto fingerprint = static_cast<std::uint32_t>(hash);
  for (std::size_t at = static_cast<std::size_t>(hash >> 32) & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.id_plus_one == 0) return at;
    if (slot.fingerprint == fingerprint && labels[slot.id_plus_one - 1] == label) return at;
  }
}

template <typename L>
void TNInterpreter<L>::grow() {
  std::vector<Slot> old = std::move(slots);
  slots.assign(old.empty() ? 64 : 2 * old.size(), Slot{0, 0});
  for (const Slot& slot : old) {
    if (slot.id_plus_one == 0) continue;
    const std::uint64_t hash = mixed_hash(labels[slot.id_plus_one - 1]);
    const std::size_t mask = slots.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash >> 32) & mask;
    while (slots[at].id_plus_one != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
}

template <typename L>
std::uint32_t TNInterpreter<L>::get_id(const L& label) {
  if (2 * (labels.size() + 1) > slots.size()) grow();
  const std::uint64_t hash = mixed_hash(label);
  Slot& slot = slots[probe(label, hash)];
  if (slot.id_plus_one != 0) return slot.id_plus_one - 1;
  labels.push_back(label);
  slot = Slot{static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(labels.size())};
  return slot.id_plus_one - 1;
}

template <typename L>
std::optional<std::uint32_t> TNInterpreter<L>::find_id(const L& label) const {
  if (slots.empty()) return std::nullopt;
  const Slot& slot = slots[probe(label, mixed_hash(label))];
  if (slot.id_plus_one == 0) return std::nullopt;
  return slot.id_plus_one - 1;
}

template <typename L>
const L& TNInterpreter<L>::get_label(std::uint32_t id) const {
  if (id >= labels.size()) throw InternalError("");
  return labels[id];
}

}  // namespace dravo
