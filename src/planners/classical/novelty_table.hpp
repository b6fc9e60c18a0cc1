#pragma once

// The tuples of (state variable, value) pairs that the best-first planner has
// seen, for novelty pruning at width k: a state is novel when it makes true a
// tuple of k pairs not registered before. Tuples are kept in ascending
// variable order in one hash set.

#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

#include "expressions/node.hpp"

namespace dravo::didoror {

class NoveltyTable {
 public:
  using Pair = std::pair<std::size_t, Node*>;
  using Tuple = std::vector<Pair>;

  // True when the tuple was not registered; registers it.
  bool insert(const Tuple& tuple) { return tuples.insert(tuple).second; }
  void clear() { tuples.clear(); }
  std::size_t size() const { return tuples.size(); }

 private:
  struct TupleHash {
    std::size_t operator()(const Tuple& tuple) const {
      std::size_t seed = tuple.size();
      for (const auto& [variable, value] : tuple) {
        seed ^= variable + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        seed ^= std::hash<Node*>()(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
      }
      return seed;
    }
  };
  std::unordered_set<Tuple, TupleHash> tuples;
};

}  // namespace dravo::didoror
