#pragma once

// PDDL 2.1's separation checked on the ground happenings of a plan: two
// happenings that interfere (happenings.hpp) must be at least a separation
// apart. Separation is pairwise: each happening is compared with those less
// than the separation before it, whatever lies between them.
//
// Happenings are looked up by the ground fluents they touch, so checking one
// costs what it touches and the accesses to those fluents near it, not the
// number of happenings near it.

#include <cstddef>
#include <optional>
#include <vector>

#include "compilers/happenings.hpp"
#include "core/numbers.hpp"

namespace dravo {

// A ground happening at its time in a plan.
struct PlacedHappening {
  rational time;
  // The step it belongs to, as the caller numbers steps; 0 for the problem's
  // timed effects, which are the problem's business and never interfere
  // with one another. A step's own happenings interfere only at one instant
  // (a start and an end of duration 0 are one happening).
  std::size_t step;
  Happening happening;
};

// Two happenings that interfere closer than the separation, by their places
// in the list, and the ground fluent reference they interfere on.
struct Interference {
  std::size_t earlier;
  std::size_t later;
  Node* fluent;
};

// The first interference of `happenings`, sorted by time: the one whose later
// happening comes first, and of those the one whose earlier happening does.
std::optional<Interference> first_interference(const std::vector<PlacedHappening>& happenings,
                                               const rational& separation);

}  // namespace dravo
