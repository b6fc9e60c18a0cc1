#pragma once

// The applied instances of one search path that touch each fluent, newest
// first, gathered in one walk of the path.
//
// With deordering, opening an action orders it and its pending instances
// after the instances of the path that touch the same fluents, found by
// walking the path back, often to its first instance, once for each fluent
// of the start and of each pending instance. Every action opened from one
// state asks about that state's path: it is walked once, while it stays the
// path asked about, and each fluent's instances are read from here. A path
// that goes on from the one listed by a few nodes (often a child of the
// state whose openings were made last) only puts its new nodes in front.
//
// A path is known by the address of its newest node, which is held here so
// that no other path can take that address while the lists are kept. Nodes
// never change once made, so the lists of a path stay right as long as it is
// the one asked about, or the base of the one asked about.

#include <cstdint>
#include <memory>
#include <vector>

#include "planners/temporal/ftp_events.hpp"
#include "planners/temporal/search_state.hpp"

namespace dravo::tp::ftp {

class PathTouches {
 public:
  struct Touch {
    const EventInstance* instance;  // in a node of the path
    bool effect;                    // of kind EFFECT or SIMULATED_EFFECT
  };
  // Oldest first, so that a path going on puts its new nodes at the end.
  using Touches = std::vector<Touch>;
  // A list read newest first.
  struct NewestFirst {
    const Touches& touches;
    auto begin() const { return touches.rbegin(); }
    auto end() const { return touches.rend(); }
  };

  // What each event touches is read from `tables`, which must outlive this.
  explicit PathTouches(const EventTables& tables) : tables(tables) {}

  // The instances of `path` (newest first) whose event touches `fluent`. The
  // list stays valid until a call about another path.
  NewestFirst of(const PathPtr& path, Node* fluent);

 private:
  // Lists each instance of `asked` under every fluent it touches.
  void gather(const PathPtr& asked);
  // Lists only the nodes of `asked` newer than the path listed, when it is
  // at most kReach nodes older; false, changing nothing, otherwise.
  bool extend(const StatePath* asked);
  static constexpr std::size_t kReach = 4;
  // The list of `fluent` for the path being gathered, empty at first.
  Touches& list_of(Node* fluent);

  const EventTables& tables;
  PathPtr path;
  // The lists of this path: the first `used` of `lists`, the others kept
  // for their room. A fluent's list is found by its node id, marked with
  // the generation of the path it belongs to.
  std::vector<Touches> lists;
  std::size_t used = 0;
  struct Slot {
    std::uint32_t generation = 0;
    std::uint32_t list = 0;
  };
  std::vector<Slot> slot_by_node;
  std::uint32_t generation = 1;
  const Touches none;
};

}  // namespace dravo::tp::ftp
