#pragma once

// The part of a state's frontier (state_frontier.hpp) that its path holds:
// the walk from the newest node back to the newest effect of a step, past
// the newest node without the nodes that read nothing where they are due.
//
// A walk can run back through every timed event the problem has applied
// since the last step's effect, so it is summarised, not listed: each node
// keeps a digest of the walk from it on (StatePath::walk_digest), worked out
// once from its parent's. Two walks are compared node by node only where
// their digests agree, and a comparison ends where the two meet on one node,
// past which they are one walk. The walk's points are read only when a
// state's distances are first needed, passing over each run of the
// problem's timed effects in one step: those have a fixed time, so they are
// no points, and no such effect ends a walk.

#include <cstdint>
#include <vector>

#include "planners/temporal/ftp_events.hpp"
#include "planners/temporal/search_state.hpp"

namespace dravo::model {
class ExpressionFactory;
}

namespace dravo::tp::ftp {

class FrontierPath {
 public:
  FrontierPath(const EventTables& tables, model::ExpressionFactory& factory)
      : tables(tables), factory(factory) {}

  // Equal for equal walks (the events they visit, in order).
  std::uint32_t digest(const StatePath* newest);
  // Whether the walks from `a` and from `b` visit the same events.
  bool same(const StatePath* a, const StatePath* b) const;
  // Appends the walk's nodes of no fixed time, newest first.
  void add_points(const StatePath* newest, std::vector<EventInstance>& points) const;

 private:
  // Past the newest node, a condition that reads nothing where it is due is
  // no part of the walk.
  bool left_out(const StatePath* node) const;
  // An effect of a step ends the walk.
  bool ends_walk(const StatePath* node) const;
  // The digest of the walk's part from `node` on, when it is not the newest.
  std::uint32_t older_digest(const StatePath* node);
  // `node`, or the nearest older node of the walk's part that it starts.
  const StatePath* first_read(const StatePath* node) const;

  const EventTables& tables;
  model::ExpressionFactory& factory;
  std::vector<const StatePath*> unsettled;  // of older_digest, kept for its room
};

}  // namespace dravo::tp::ftp
