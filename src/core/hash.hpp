#pragma once

#include <cstdint>

namespace dravo {

// The library's hash combining for composite keys (nodes with children, tuples,
// search states, label pairs): seed xor (h + 0x9e3779b9 + (seed << 6) + (seed >> 2)),
// in unsigned 64-bit arithmetic with wrap-around.
inline std::uint64_t hash_combine(std::uint64_t seed, std::uint64_t h) {
  return seed ^ (h + 0x9e3779b9ULL + (seed << 6) + (seed >> 2));
}

}  // namespace dravo
