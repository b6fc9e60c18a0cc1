#pragma once

// The points a row's search (row_search.hpp) has reached but not settled,
// taken least (reduced distance, position) first.
//
// Most points of a search's network sit at reduced distance exactly 0: the
// earliest times already hold the bounds that chains of tight constraints
// set. Those wait as bits, and the least is the lowest bit; the others, with
// a distance below or above 0, are few and wait in a list that is scanned,
// only while one below 0 waits or none at 0 does.

#include <bit>
#include <cstdint>
#include <vector>

namespace dravo::tp::ftp {

class WaitingPoints {
 public:
  // None waiting, among `count` points.
  void clear(std::uint32_t count) {
    at_zero.assign((count + 63) / 64, 0);
    place.assign(count, kNotWaiting);
    others.clear();
    below_zero = 0;
    waiting = 0;
  }
  bool empty() const { return waiting == 0; }

  // `point` waits at `distance`, lower than before if it waited already.
  __attribute__((always_inline)) void lower(std::uint32_t point, double distance) {
    const std::uint32_t at = place[point];
    if (at == kNotWaiting) {
      ++waiting;
    } else if (at == kAtZero) {
      at_zero[point / 64] &= ~bit(point);
    } else {
      below_zero -= others[at].distance < 0;
      if (distance != 0) {
        others[at].distance = distance;
        below_zero += distance < 0;
        return;
      }
      drop_other(at);
    }
    if (distance == 0) {
      at_zero[point / 64] |= bit(point);
      place[point] = kAtZero;
      return;
    }
    below_zero += distance < 0;
    place[point] = static_cast<std::uint32_t>(others.size());
    others.push_back(Other{distance, point});
  }

  // The least waiting point, no longer waiting. Not empty.
  __attribute__((always_inline)) std::uint32_t take_least() {
    --waiting;
    if (below_zero == 0) {
      for (std::size_t w = 0; w < at_zero.size(); ++w) {
        if (at_zero[w] == 0) continue;
        const auto point = static_cast<std::uint32_t>(w * 64 + std::countr_zero(at_zero[w]));
        at_zero[w] &= at_zero[w] - 1;
        place[point] = kNotWaiting;
        return point;
      }
    }
    std::uint32_t least = 0;
    for (std::uint32_t k = 1; k < others.size(); ++k) {
      const Other& o = others[k];
      const Other& l = others[least];
      if (o.distance < l.distance || (o.distance == l.distance && o.point < l.point)) least = k;
    }
    const std::uint32_t point = others[least].point;
    below_zero -= others[least].distance < 0;
    drop_other(least);
    place[point] = kNotWaiting;
    return point;
  }

 private:
  struct Other {
    double distance;
    std::uint32_t point;
  };
  static constexpr std::uint32_t kNotWaiting = ~std::uint32_t{0};
  static constexpr std::uint32_t kAtZero = kNotWaiting - 1;

  static std::uint64_t bit(std::uint32_t point) { return std::uint64_t{1} << (point % 64); }
  void drop_other(std::uint32_t at) {
    if (at + 1 != others.size()) {
      others[at] = others.back();
      place[others[at].point] = at;
    }
    others.pop_back();
  }

  // By position: the point's place in `others`, kAtZero or kNotWaiting.
  std::vector<std::uint32_t> place;
  std::vector<std::uint64_t> at_zero;
  std::vector<Other> others;
  std::uint32_t below_zero = 0;  // of `others`
  std::uint32_t waiting = 0;
};

}  // namespace dravo::tp::ftp
