#pragma once

// The limit of a difference constraint or of an action's duration.

namespace dravo {

template <typename T>
struct Bound {
  T value;
  bool strict = false;  // the limit itself is excluded

  // A smaller limit is tighter; at equal limits, a strict bound is tighter.
  bool is_tighter_than(const Bound& other) const {
    return value < other.value || (value == other.value && strict && !other.strict);
  }
};

}  // namespace dravo
