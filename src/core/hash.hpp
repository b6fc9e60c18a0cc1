#pragma once

#include <cstdint>

namespace dravo {

// The library's hash combining for composite keys (nodes with children, tuples,
// search states, label pairs): hash xor (h + 0x9e3779b9 + (hash << 6) + (hash >> 2)),
// in unsigned 64-bit arithmetic with wrap-around.
inline std::uint64_t hash_combine(std::uint64_t hash, std::uint64_t h) {
  return hash ^ (h + 0x9e3779b9ULL + (hash << 6) + (hash >> 2));
}

}  // namespace dravo
