#pragma once

// What each event of the forward planner reads and writes, and whether two
// events interfere, worked out per event once when the planner is set up: the
// search asks for every pending instance of every state.
//
// An event's accesses come from the listing behind PDDL 2.1's interference
// rule for plans (compilers/happenings.hpp): an action's start reads its
// start conditions and the duration constraints at its start or without
// time, its conditions at its end those at its end, a condition reads its body,
// an effect changes its targets and reads their values, a simulated effect
// assigns its fluents. Two events interfere under that rule, with two changes
// of one fluent judged as the caller asks (TwoChanges): for a problem read
// from PDDL two additions, or two deletions, of one atom agree.

#include <cstdint>
#include <vector>

#include "compilers/happenings.hpp"
#include "expressions/node.hpp"

namespace dravo::tp {

// Fluent references in address order (the order of a std::set of them), each
// once, with a 64-bit summary of their ids that tells most sets without a
// common reference apart in one step.
class FluentSet {
 public:
  FluentSet() = default;
  explicit FluentSet(std::vector<Node*> references);

  bool shares_with(const FluentSet& other) const {
    return (bits & other.bits) != 0 && shares_exactly(other);
  }
  bool contains(Node* reference) const;
  bool empty() const { return references.empty(); }
  std::vector<Node*>::const_iterator begin() const { return references.begin(); }
  std::vector<Node*>::const_iterator end() const { return references.end(); }

 private:
  bool shares_exactly(const FluentSet& other) const;
  static std::uint64_t bit_of(const Node* reference) {
    return std::uint64_t(1) << (reference->id % 64);
  }

  std::vector<Node*> references;
  std::uint64_t bits = 0;
};

class EventAccesses {
 public:
  EventAccesses() = default;
  // `accesses[i]` lists what the event of index i touches.
  explicit EventAccesses(std::vector<std::vector<FluentAccess>> accesses);

  // Every fluent reference event `i` reads or writes.
  const FluentSet& fluents(std::size_t i) const { return of[i].fluents; }
  // Those it changes.
  const FluentSet& writes(std::size_t i) const { return of[i].writes; }
  // Whether events `i` and `j`, taken as of different happenings, interfere,
  // two changes of one fluent judged by `changes`.
  bool interfere(std::size_t i, std::size_t j, TwoChanges changes) const;
  // Whether effects `i` and `j` may not share an instant: where like changes
  // agree, when they interfere; else when they touch a common fluent at all.
  bool effects_clash(std::size_t i, std::size_t j, TwoChanges changes) const {
    if (changes == TwoChanges::agree_when_alike) return interfere(i, j, changes);
    return fluents(i).shares_with(fluents(j));
  }

 private:
  struct Touched {
    FluentSet fluents, writes;
    std::vector<FluentAccess> accesses;  // by reference address
  };
  static bool accesses_clash(const Touched& a, const Touched& b, TwoChanges changes);

  std::vector<Touched> of;
};

}  // namespace dravo::tp
