#pragma once

// What the later steps of a search by PDDL 2.1's own rules read of a state
// (without deordering and without opening sets of actions), for the test of
// dominated states (dominated_states.hpp).
//
// Every later step decides from the values, the todo lists and the
// conditions in force which events it may apply, and adds constraints that
// join its new points to these old ones only:
// - the plan anchors (the problem's own timed events are pinned to them);
// - the pending instances, and the start and end of each running action
//   (its duration bounds read at its end);
// - the path from its newest node back to the newest effect of a step: a
//   step follows the newest node, and an opening's walks (the applied
//   instances it keeps apart from, the events close after its start) end at
//   that effect, which every opening follows by epsilon. Which nodes they
//   order against, and by how much, follows from the events of those nodes;
//   past the newest node they order against none that reads nothing where
//   it is due (the opening of a condition open on the left, the closing of
//   one open on the right), which are left out (frontier_path.hpp).
// The shape is all of that but the network: the events of the todo lists,
// in the order of their first events (a later step reads each list wherever
// it stands), of the conditions in force, and of the path's walk. Two states
// of one shape make the same choices at every later step, and their new
// constraints join corresponding points. `points` lists those points, the
// same way for both.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "planners/temporal/todo_lists.hpp"

namespace dravo::tp::ftp {

struct StateFrontier {
  // The events of the todo lists (each list's length first; a list of the
  // problem's own timed events that FixedSuffixes tells by its length, a
  // tag in their place) and of the conditions in force (in address order),
  // each part's size first. The walk of the path is the rest of the shape,
  // read from the state's path (frontier_path.hpp).
  std::vector<std::uintptr_t> shape;
  std::uint32_t walk_digest = 0;
  // The points later constraints may join, in an order that only the shape
  // decides; the problem's own timed events stand for their anchor. The
  // walk's points come last, added when they are first needed.
  std::vector<EventInstance> points;
  // Of the shape and the values.
  std::size_t hash = 0;
};

// The problem's own timed events still pending are a list that lost only
// its head since the search's first state: the instances of the first such
// list of each kind (pinned to the plan's start, or to its end), from some
// one on. Such a list is told by its length and kind alone, a fixed list of
// any other content by its events. Whichever it is, equal lists are told
// alike, as the first list is fixed once seen.
class FixedSuffixes {
 public:
  // The tag that stands for list `i` of `lists` (one of the problem's timed
  // events) in a shape, or 0 where its events must stand.
  std::uintptr_t tag(const TodoLists& lists, std::size_t i, bool from_start);

 private:
  struct First {
    TodoLists holder;  // a copy of the lists it is one of, to keep it as it is
    TodoLists::List list;
  };
  std::optional<First> first[2];
};

}  // namespace dravo::tp::ftp
