#pragma once

// Two-way map between the labels by which callers name time points and the
// unsigned ids the temporal networks work with. Ids are given 0, 1, 2, ... in
// order of first use. One interpreter numbers the points of many networks, so
// it must outlive them all.
//
// The search asks for the id of two labels per constraint it adds, so the
// lookup is an open-addressing table whose slots hold the label beside its id:
// finding a label reads one slot, mostly. Labels are also kept by id in a
// deque, whose references stay valid as new ids are given out.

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
    L label{};
    std::uint32_t id_plus_one = 0;  // 0 for an empty slot
  };

  static std::size_t home(const L& label, std::size_t mask) {
    const auto hash = static_cast<std::uint64_t>(TNLabelHash<L>{}(label)) * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(hash >> 32) & mask;
  }
  // The slot of the label, or the empty slot where it would go.
  std::size_t probe(const L& label) const;
  void grow();

  std::deque<L> labels;     // by id
  std::vector<Slot> slots;  // a power of two of them, at most half full
};

template <typename L>
std::size_t TNInterpreter<L>::probe(const L& label) const {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t at = home(label, mask);; at = (at + 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.id_plus_one == 0 || slot.label == label) return at;
  }
}

template <typename L>
void TNInterpreter<L>::grow() {
  std::vector<Slot> old = std::move(slots);
  slots.clear();
  slots.resize(old.empty() ? 64 : 2 * old.size());
  const std::size_t mask = slots.size() - 1;
  for (Slot& slot : old) {
    if (slot.id_plus_one == 0) continue;
    std::size_t at = home(slot.label, mask);
    while (slots[at].id_plus_one != 0) at = (at + 1) & mask;
    slots[at] = std::move(slot);
  }
}

template <typename L>
std::uint32_t TNInterpreter<L>::get_id(const L& label) {
  if (2 * (labels.size() + 1) > slots.size()) grow();
  Slot& slot = slots[probe(label)];
  if (slot.id_plus_one != 0) return slot.id_plus_one - 1;
  labels.push_back(label);
  slot.label = label;
  slot.id_plus_one = static_cast<std::uint32_t>(labels.size());
  return slot.id_plus_one - 1;
}

template <typename L>
std::optional<std::uint32_t> TNInterpreter<L>::find_id(const L& label) const {
  if (slots.empty()) return std::nullopt;
  const Slot& slot = slots[probe(label)];
  if (slot.id_plus_one == 0) return std::nullopt;
  return slot.id_plus_one - 1;
}

template <typename L>
const L& TNInterpreter<L>::get_label(std::uint32_t id) const {
  if (id >= labels.size()) throw InternalError("");
  return labels[id];
}

}  // namespace dravo
