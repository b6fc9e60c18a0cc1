#pragma once

// Openings that a state's temporal network is sure to refuse, told before
// they are tried.
//
// Without deordering, every step orders the instance it applies after the
// newest applied one, and an opening puts its start after the newest applied
// instance (epsilon after an effect of a step) and before every pending
// instance of the running steps (epsilon before a pending effect on what the
// opened start reads). A pending instance of a running step is pinned to the
// step's start or end, and through the step's duration bounds to the other,
// so it is at most some D after each applied instance of that step, the
// start included (PinnedReach). An opening then closes a cycle of weight at
// most w(start, pending) + D + w(newest, start) in the network. Below
// -epsilon / 2, far beyond what the network lets pass (a millionth of epsilon
// an edge, and rounding), no order of adding the opening's constraints keeps
// the network consistent: the opening is refused untried. Nothing of the
// search changes but the ids the planner's interpreter gives out later,
// which name points and order nothing.
//
// Most refused openings are of this kind: a step whose closing condition or
// effect at one end was just applied while another of its events is due at
// that instant holds back every opening, or every one that reads what that
// pending effect writes, until the event is applied.

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "planners/temporal/event.hpp"
#include "planners/temporal/event_accesses.hpp"
#include "planners/temporal/todo_lists.hpp"

namespace dravo::tp::ftp {

// How far after the applied instances of one opening of an action its
// pending ones can be, by the pins and the duration bounds alone, for every
// number of its scheduled events still pending (its todo list is the last
// ones, in order).
class PinnedReach {
 public:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  // A scheduled event: d after the start, or d before the end.
  struct Scheduled {
    const Event* event;
    bool from_start;
    double offset;
  };
  // The bound on t(start) - t(end) the lower duration bound gives, and the
  // one on t(end) - t(start) the upper bound gives (kUnbounded for none).
  struct Duration {
    double start_to_end = kUnbounded;
    double end_to_start = kUnbounded;
  };
  // Of the pending events: the least bound on how far one is after an
  // applied instance, and the effects with theirs where it is below
  // `effects_within`.
  struct Reach {
    double least = kUnbounded;
    std::vector<std::pair<const Event*, double>> effects;
  };

  PinnedReach() = default;
  PinnedReach(const std::vector<Scheduled>& scheduled, const Duration& duration,
              double effects_within);

  // The reach of `list`'s instances; null unless they are the last events
  // this opening schedules, in order.
  const Reach* of(TodoLists::List list) const;

 private:
  std::vector<const Event*> events;
  std::vector<Reach> by_pending;  // by the number of pending events
};

// The openings a state's network is sure to refuse: all of them, or those
// whose start reads what a pending effect in `written` writes.
struct RefusedOpenings {
  bool all = false;
  boost::container::small_vector<const FluentSet*, 4> written;

  bool refuses(const FluentSet& start_reads) const {
    if (all) return true;
    for (const FluentSet* fluents : written) {
      if (start_reads.shares_with(*fluents)) return true;
    }
    return false;
  }
};

}  // namespace dravo::tp::ftp
