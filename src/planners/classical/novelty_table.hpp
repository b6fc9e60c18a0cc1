#pragma once

// The tuples of (state variable, value) pairs that the best-first planner has
// seen, for novelty pruning at width k: a state is novel when it makes true a
// tuple of k pairs not registered before.
//
// Each pair gets a number the first time it is met (numbers survive clear()),
// and a tuple is the list of its pairs' numbers in ascending variable order.
// Tuples of up to three pairs whose numbers fit in 20 bits are packed into one
// 64-bit key with their length; longer ones are kept as vectors. Either way
// the table registers exactly the tuples a trie of pairs would.

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "expressions/node.hpp"

namespace dravo::didoror {

class NoveltyTable {
 public:
  using Atom = std::uint32_t;

  // The number of the pair (variable, value).
  Atom atom(std::size_t variable, Node* value) {
    if (variable >= atoms_of_variable.size()) atoms_of_variable.resize(variable + 1);
    auto& known = atoms_of_variable[variable];
    for (const auto& [node, number] : known) {
      if (node == value) return number;
    }
    known.emplace_back(value, next_atom);
    return next_atom++;
  }

  // True when the tuple (its pairs' numbers in ascending variable order) was
  // not registered; registers it.
  bool insert(const std::vector<Atom>& tuple) {
    const std::size_t k = tuple.size();
    if (k <= 3) {
      std::uint64_t key = static_cast<std::uint64_t>(k) << 60;
      bool fits = true;
      for (std::size_t i = 0; i < k; ++i) {
        fits = fits && tuple[i] < kPackedAtoms;
        key |= static_cast<std::uint64_t>(tuple[i]) << (20 * i);
      }
      if (fits) return packed.insert(key).second;
    }
    return long_tuples.insert(tuple).second;
  }

  // Forgets every tuple.
  void clear() {
    packed.clear();
    long_tuples.clear();
  }
  std::size_t size() const { return packed.size() + long_tuples.size(); }

 private:
  static constexpr Atom kPackedAtoms = Atom{1} << 20;

  struct Mix {
    std::size_t operator()(std::uint64_t x) const {
      x ^= x >> 33;
      x *= 0xff51afd7ed558ccdULL;
      x ^= x >> 33;
      return static_cast<std::size_t>(x);
    }
  };
  struct TupleHash {
    std::size_t operator()(const std::vector<Atom>& tuple) const {
      std::uint64_t seed = tuple.size();
      for (Atom a : tuple) seed = Mix()(seed * 31 + a);
      return static_cast<std::size_t>(seed);
    }
  };

  std::vector<std::vector<std::pair<Node*, Atom>>> atoms_of_variable;
  Atom next_atom = 0;
  std::unordered_set<std::uint64_t, Mix> packed;
  std::unordered_set<std::vector<Atom>, TupleHash> long_tuples;
};

}  // namespace dravo::didoror
