#pragma once

// Hashing of temporal-network labels. A pair hashes by the library's combining
// rule, starting from the first element's hash; other labels use std::hash.

#include <cstddef>
#include <functional>
#include <utility>

#include "core/hash.hpp"

namespace dravo {

template <typename L>
struct TNLabelHash : std::hash<L> {};

template <typename A, typename B>
struct TNLabelHash<std::pair<A, B>> {
  std::size_t operator()(const std::pair<A, B>& label) const {
    return hash_combine(std::hash<A>{}(label.first), std::hash<B>{}(label.second));
  }
};

}  // namespace dravo
