#include "planners/temporal/dominated_states.hpp"

#include <optional>

#include "planners/temporal/ftp_planner.hpp"

namespace dravo::tp::ftp {

bool DominatedStates::same_shape(const State& a, const StateFrontier& fa, const State& b,
                                 const StateFrontier& fb) {
  return fa.shape == fb.shape && static_cast<const dravo::SearchState&>(a) == b;
}

FrontierDistances DominatedStates::distances(const State& state, const StateFrontier& frontier) {
  std::vector<std::uint32_t> ids;
  ids.reserve(frontier.points.size());
  for (const EventInstance& point : frontier.points) ids.push_back(planner.instance_ids(point));
  return FrontierDistances(state.tn, ids);
}

const FrontierDistances& DominatedStates::distances_of(Kept& kept) {
  if (!kept.distances) kept.distances = distances(*kept.state, kept.frontier);
  return *kept.distances;
}

bool DominatedStates::dominated(const State& state) {
  const StateFrontier frontier = planner.frontier(state, OrderingRules::problems_own);
  auto [first, last] = kept.equal_range(frontier.hash);
  if (first == last) return false;
  std::optional<FrontierDistances> own;
  for (auto it = first; it != last; ++it) {
    Kept& other = it->second;
    if (!same_shape(*other.state, other.frontier, state, frontier)) continue;
    if (!own) own = distances(state, frontier);
    if (distances_of(other).no_tighter_than(*own)) {
      ++skips;
      return true;
    }
  }
  return false;
}

void DominatedStates::add(std::unique_ptr<State> state) {
  StateFrontier frontier = planner.frontier(*state, OrderingRules::problems_own);
  const std::size_t hash = frontier.hash;
  kept.emplace(hash, Kept{std::move(state), std::move(frontier), std::nullopt});
}

}  // namespace dravo::tp::ftp
