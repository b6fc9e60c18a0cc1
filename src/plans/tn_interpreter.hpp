#pragma once

// Two-way map between the labels by which callers name time points and the
// unsigned ids the temporal networks work with. Ids are given 0, 1, 2, ... in
// order of first use. One interpreter numbers the points of many networks, so
// it must outlive them all.

#include <cstdint>
#include <unordered_map>

#include "core/errors.hpp"
#include "plans/label_hash.hpp"

namespace dravo {

template <typename L>
class TNInterpreter {
 public:
  // The label's id, given out on first use.
  std::uint32_t get_id(const L& label);

  // The label of an id; InternalError if this interpreter never gave it out.
  const L& get_label(std::uint32_t id) const;

  std::uint32_t next_id = 0;
  std::unordered_map<L, std::uint32_t, TNLabelHash<L>> label_to_id;
  std::unordered_map<std::uint32_t, L> id_to_label;
};

template <typename L>
std::uint32_t TNInterpreter<L>::get_id(const L& label) {
  const auto [entry, inserted] = label_to_id.try_emplace(label, next_id);
  if (inserted) {
    id_to_label.emplace(next_id, label);
    ++next_id;
  }
  return entry->second;
}

template <typename L>
const L& TNInterpreter<L>::get_label(std::uint32_t id) const {
  const auto entry = id_to_label.find(id);
  if (entry == id_to_label.end()) throw InternalError("");
  return entry->second;
}

}  // namespace dravo
