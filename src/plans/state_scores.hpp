#pragma once

// The heuristic scores of a search state, as many as the state was made
// with, all 0 at first. One score, the common case, is held in place; more
// take an array of their own. A search holds hundreds of thousands of
// states, so the scores take 16 bytes where a small vector takes 32 (its
// capacity and a 64-bit size beside the score held in place).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace dravo {

class StateScores {
 public:
  explicit StateScores(std::size_t n) : count(static_cast<std::uint32_t>(n)) {
    if (count > 1) {
      held.many = new double[count]();
    } else {
      held.one = 0.0;
    }
  }
  StateScores(const StateScores& other) : count(other.count) {
    if (count > 1) {
      held.many = new double[count];
      std::copy_n(other.held.many, count, held.many);
    } else {
      held.one = other.held.one;
    }
  }
  StateScores(StateScores&& other) noexcept
      : held(other.held), count(std::exchange(other.count, 0)) {}
  StateScores& operator=(StateScores other) noexcept {
    swap(other);
    return *this;
  }
  ~StateScores() {
    if (count > 1) delete[] held.many;
  }

  std::size_t size() const { return count; }
  double& operator[](std::size_t i) { return count > 1 ? held.many[i] : held.one; }
  const double& operator[](std::size_t i) const { return count > 1 ? held.many[i] : held.one; }

 private:
  void swap(StateScores& other) noexcept {
    std::swap(count, other.count);
    std::swap(held, other.held);
  }

  // `one` with fewer than two scores, `many` otherwise.
  union Held {
    double one;
    double* many;
  };
  Held held;
  std::uint32_t count;
};

}  // namespace dravo
