#pragma once

// The tuples of (state variable, value) pairs that the best-first planner has
// seen, for novelty pruning at width k: a state is novel when it makes true a
// tuple of k pairs not registered before.
//
// Each pair gets a number the first time it is met (numbers survive clear()),
// and a tuple is the list of its pairs' numbers in ascending variable order.
// Tuples of up to three pairs whose numbers fit in 20 bits are packed into one
// 64-bit key with their length, kept in an open-addressing table; longer ones
// are kept as vectors. Either way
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
      if (fits) return packed.insert(key);
    }
    return long_tuples.insert(tuple).second;
  }

  // Every pair number given so far packs (see insert).
  bool small() const { return next_atom <= kPackedAtoms; }
  // insert() of the tuple (a0, a1, a2) cut to its first k numbers (1 to 3),
  // when small().
  bool insert_small(std::size_t k, Atom a0, Atom a1 = 0, Atom a2 = 0) {
    return packed.insert(static_cast<std::uint64_t>(k) << 60 | static_cast<std::uint64_t>(a0) |
                         static_cast<std::uint64_t>(a1) << 20 |
                         static_cast<std::uint64_t>(a2) << 40);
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
  // Open addressing with linear probing over a power-of-two table; 0 marks an
  // empty slot (a packed key holds its length, at least 1, in the top bits).
  class PackedSet {
   public:
    bool insert(std::uint64_t key) {
      if (2 * (count + 1) > slots.size()) grow();
      return place(key);
    }
    void clear() {
      slots.assign(slots.size(), 0);
      count = 0;
    }
    std::size_t size() const { return count; }

   private:
    bool place(std::uint64_t key) {
      const std::size_t mask = slots.size() - 1;
      for (std::size_t i = Mix()(key) & mask;; i = (i + 1) & mask) {
        if (slots[i] == key) return false;
        if (slots[i] == 0) {
          slots[i] = key;
          ++count;
          return true;
        }
      }
    }
    void grow() {
      std::vector<std::uint64_t> old;
      old.swap(slots);
      slots.assign(old.empty() ? 64 : 2 * old.size(), 0);
      count = 0;
      for (std::uint64_t key : old) {
        if (key != 0) place(key);
      }
    }
    std::vector<std::uint64_t> slots;
    std::size_t count = 0;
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
  PackedSet packed;
  std::unordered_set<std::vector<Atom>, TupleHash> long_tuples;
};

}  // namespace dravo::didoror
