#include "planners/temporal/dominated_states.hpp"

#include <optional>
#include <utility>

#include "core/environment.hpp"
#include "planners/temporal/ftp_planner.hpp"

namespace dravo::tp::ftp {

DominatedStates::DominatedStates(FtpPlanner& planner)
    : planner(planner), path(planner.events(), planner.environment().expression_factory) {}

StateFrontier DominatedStates::frontier_of(const State& state) {
  return planner.frontier(state, OrderingRules::problems_own, suffixes, path);
}

bool DominatedStates::same_shape(const State& a, const StateFrontier& fa, const State& b,
                                 const StateFrontier& fb) const {
  return fa.walk_digest == fb.walk_digest && fa.shape == fb.shape &&
         static_cast<const dravo::SearchState&>(a) == b && path.same(a.path.get(), b.path.get());
}

const FrontierDistances& DominatedStates::distances_of(
    const State& state, StateFrontier& frontier, std::optional<FrontierDistances>& distances) {
  if (distances) return *distances;
  path.add_points(state.path.get(), frontier.points);
  std::vector<std::uint32_t> ids;
  ids.reserve(frontier.points.size());
  for (const EventInstance& point : frontier.points) ids.push_back(planner.instance_ids(point));
  // The distances name the points by position from now on.
  std::vector<EventInstance>().swap(frontier.points);
  return distances.emplace(state.tn, ids);
}

bool DominatedStates::dominated(const State& state) {
  asked = Asked{&state, frontier_of(state), std::nullopt};
  auto [first, last] = kept.equal_range(asked.frontier.hash);
  for (auto it = first; it != last; ++it) {
    Kept& other = it->second;
    if (!same_shape(*other.state, other.frontier, state, asked.frontier)) continue;
    const FrontierDistances& own = distances_of(state, asked.frontier, asked.distances);
    const FrontierDistances& kept_distances =
        distances_of(*other.state, other.frontier, other.distances);
    const bool dominates = kept_distances.no_tighter_than(own, search);
    // The kept states keep their rows, not the edges read for them.
    kept_distances.release_graph();
    if (dominates) {
      ++skips;
      asked = Asked{};
      return true;
    }
  }
  return false;
}

void DominatedStates::add(std::unique_ptr<State> state) {
  if (asked.state != state.get()) {
    asked = Asked{state.get(), frontier_of(*state), std::nullopt};
  }
  if (asked.distances) asked.distances->release_graph();
  // What later steps read of the state is in its frontier and path now:
  // with its values and network, all the comparisons read.
  state->todo = TodoLists();
  state->active_conditions = ActiveConditions();
  const std::size_t hash = asked.frontier.hash;
  // Kept for the rest of the search: without the room left for growth.
  asked.frontier.shape.shrink_to_fit();
  asked.frontier.points.shrink_to_fit();
  kept.emplace(hash, Kept{std::move(state), std::move(asked.frontier), std::move(asked.distances)});
  asked = Asked{};
}

}  // namespace dravo::tp::ftp
