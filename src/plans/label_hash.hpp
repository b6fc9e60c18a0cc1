#pragma once

// Hashing of temporal-network labels. A pair hashes by the library's combining
// rule with the first element's hash as the seed; other labels use std::hash.

#include <cstddef>
#include <functional>
#include <utility>

namespace dravo {

inline std::size_t combine_hash(std::size_t seed, std::size_t hash) {
  return seed ^ (hash + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

template <typename L>
struct TNLabelHash : std::hash<L> {};

template <typename A, typename B>
struct TNLabelHash<std::pair<A, B>> {
  std::size_t operator()(const std::pair<A, B>& label) const {
    return combine_hash(std::hash<A>{}(label.first), std::hash<B>{}(label.second));
  }
};

}  // namespace dravo
