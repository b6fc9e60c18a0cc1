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
//   one open on the right), which are left out.
// `shape` holds all of that but the network, the todo lists in the order of
// their first events (a later step reads each list wherever it stands): two
// states of one shape make the same choices at every later step, and their
// new constraints join corresponding points. `points` lists those points,
// the same way for both.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "planners/temporal/todo_lists.hpp"

namespace dravo::tp::ftp {

struct StateFrontier {
  // The events of the todo lists (each list's length first), of the
  // conditions in force (in address order) and of the path's nodes up to
  // the newest effect of a step, each part's size first.
  std::vector<std::uintptr_t> shape;
  // The points later constraints may join, in an order that only the shape
  // decides; the problem's own timed events stand for their anchor.
  std::vector<EventInstance> points;
  // Of the shape and the values.
  std::size_t hash = 0;
};

}  // namespace dravo::tp::ftp
