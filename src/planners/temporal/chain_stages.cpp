#include "planners/temporal/chain_stages.hpp"

#include <algorithm>

#include "core/errors.hpp"
#include "model/action.hpp"
#include "planners/temporal/state_operations.hpp"

namespace dravo::tp {

const SearchState& temporal_state(const dravo::SearchState& state) {
  return static_cast<const SearchState&>(state);
}

ChainStages::ChainStages(const model::TemporallyAwareRelaxer::ChainingFluents& chain_map) {
  for (const auto& [action, chain] : chain_map) actions.push_back(action);
  std::sort(actions.begin(), actions.end(), model::ActionLt());
  for (std::size_t a = 0; a < actions.size(); ++a) {
    const auto& chain = chain_map.at(actions[a]);
    auto& fluents = chains.emplace_back(chain.size(), nullptr);
    for (const auto& [k, fluent] : chain) {
      // A key outside 1..n throws, so stage k always lands in slot k - 1.
      if (k < 1 || k > fluents.size()) throw InternalError("");
      fluents[k - 1] = fluent;
    }
    index.emplace(actions[a].get(), a);
  }
}

std::vector<Node*> ChainStages::all_fluents() const {
  std::vector<Node*> fluents;
  for (const auto& chain : chains) fluents.insert(fluents.end(), chain.begin(), chain.end());
  return fluents;
}

std::size_t ChainStages::stage(std::size_t n, std::size_t pending) {
  if (pending > n) throw InternalError("");
  // For example, n = 3 with 3 pending gives stage 1, and with 1 pending gives stage 3.
  return n - pending + 1;
}

void ChainStages::read(const dravo::SearchState& state, std::vector<std::size_t>& stages,
                       std::vector<char>& running) const {
  // Every action starts idle at stage 1; only the actions listed in lengths are overwritten below.
  stages.assign(chains.size(), 1);
  running.assign(chains.size(), 0);
  // lengths is reused from call to call, so its storage is kept.
  temporal_state(state).todo_lengths(lengths);
  for (const auto& [action, pending] : lengths) {
    auto found = index.find(action);
    if (found == index.end()) throw InternalError("");
    stages[found->second] = stage(chains[found->second].size(), pending);
    running[found->second] = 1;
  }
}

void ChainStages::read_running(const dravo::SearchState& state,
                               std::vector<std::pair<std::size_t, std::size_t>>& running) const {
  running.clear();
  temporal_state(state).todo_lengths(lengths);
  for (const auto& [action, pending] : lengths) {
    auto found = index.find(action);
    if (found == index.end()) throw InternalError("");
    running.emplace_back(found->second, stage(chains[found->second].size(), pending));
  }
  // The pairs sort by action number first, then by stage.
  std::sort(running.begin(), running.end());
}

}  // namespace dravo::tp
