#pragma once

// The expanded states of a tree search by PDDL 2.1's own rules, kept to skip
// a state that one of them dominates.
//
// A state d dominates a state s when both have the same values and the same
// frontier shape (state_frontier.hpp), and d's network bounds no two of the
// frontier's points more tightly than s's does. Skipping s then loses no
// plan:
// - Every step open to s is open to d and adds the same constraints between
//   corresponding points: its choices read the values and the shape only,
//   and its constraints join new points to the frontier's.
// - Those constraints close no negative cycle in d's network that they do
//   not close in s's: a cycle through d's old points crosses them between
//   frontier points, and each such stretch is no shorter than the tightest
//   bound between those points in d, which is no tighter than in s, so a
//   cycle at least as negative runs through s's network. After the step, d's
//   successor dominates s's the same way (its frontier is made of new points
//   and of the old frontier's).
// - So a plan that continues s continues d with as many steps; the goal
//   test reads the todo lists and conditions only, and the tests that drop
//   a state the search could not end from (the temporal pruning, a dead end
//   of the heuristics) drop no state a plan continues.
// As d was expanded, its successors are in the search: by induction on the
// steps left to a goal, some plan is still found whenever one exists.
// Where a cycle's weight is within the network's tolerance of 0, the
// network's own verdict is as close, and so is this one.
//
// The shape is compared in two parts, which together say what comparing it
// whole said. A list of the problem's own timed events stands for its
// events by a tag (FixedSuffixes) only where its events are those of a
// suffix of one list fixed for the whole search, one tag per kind, after
// the list's length: two lists with one tag and length are that list's
// suffixes of one length, so of the same events, and a list with a tag and
// one without hold different events (a tag is no event's address). So
// the lists and conditions are equal exactly where their parts of the shape
// are. The path's walk is compared by its events in full (FrontierPath::
// same) wherever its digests agree, and equal walks have equal digests (a
// digest is worked out from the walk's events alone). The
// hash reads both parts, so states of one shape still meet in one bucket;
// the points are those of the whole shape, in its order. So a state is
// skipped exactly where a comparison of the whole shape, its events listed,
// would skip it, and the kept data does not grow with the timed events
// pending or applied: a kept state holds its path, which the walk reads.

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "planners/temporal/frontier_distances.hpp"
#include "planners/temporal/frontier_path.hpp"
#include "planners/temporal/search_state.hpp"
#include "planners/temporal/state_frontier.hpp"

namespace dravo::tp::ftp {

class FtpPlanner;

class DominatedStates {
 public:
  using State = SearchState<double>;

  explicit DominatedStates(FtpPlanner& planner);

  // Whether an expanded state dominates `state`.
  bool dominated(const State& state);
  // Keeps `state`, just expanded. What `dominated` worked out for it, when
  // it was the last state asked about, is kept with it.
  void add(std::unique_ptr<State> state);

  std::size_t skipped() const { return skips; }

 private:
  struct Kept {
    std::unique_ptr<State> state;
    StateFrontier frontier;
    // Worked out when another state of its shape comes.
    std::optional<FrontierDistances> distances;
  };
  // The last state asked about, not dominated, with its frontier and the
  // distances its comparisons read.
  struct Asked {
    const State* state = nullptr;
    StateFrontier frontier;
    std::optional<FrontierDistances> distances;
  };
  // Worked out on first use, which frees the frontier's points.
  const FrontierDistances& distances_of(const State& state, StateFrontier& frontier,
                                        std::optional<FrontierDistances>& distances);
  bool same_shape(const State& a, const StateFrontier& fa, const State& b,
                  const StateFrontier& fb) const;
  StateFrontier frontier_of(const State& state);

  FtpPlanner& planner;
  FixedSuffixes suffixes;
  FrontierPath path;
  std::unordered_multimap<std::size_t, Kept> kept;
  Asked asked;
  RowSearch search;
  std::size_t skips = 0;
};

}  // namespace dravo::tp::ftp
