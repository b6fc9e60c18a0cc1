#pragma once

// The tables that tie a lifted fluent, constant or action and the values of
// its finite-domain parameters to the ground object made for them. Keys are
// equal when they name the same object and hold the same nodes in order; the
// hash combines the nodes' ids (0 for null) starting from 0, then combines
// that into the object's address.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/hash.hpp"
#include "expressions/node.hpp"

namespace dravo::model {

template <typename T>
using GroundingKey = std::pair<std::shared_ptr<T>, std::vector<Node*>>;

struct GroundingKeyHash {
  template <typename T>
  std::size_t operator()(const GroundingKey<T>& key) const {
    std::uint64_t values = 0;
    for (Node* value : key.second) values = hash_combine(values, value ? value->id : 0);
    return hash_combine(reinterpret_cast<std::uintptr_t>(key.first.get()), values);
  }
};

template <typename T>
using GroundingTable = std::unordered_map<GroundingKey<T>, std::shared_ptr<T>, GroundingKeyHash>;

}  // namespace dravo::model
