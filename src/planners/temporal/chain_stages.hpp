#pragma once

// Where each action of the relaxation stands in a temporal search state.
//
// An action with n chaining fluents (temporally_aware_relaxer.hpp) whose todo
// list holds d event instances is at stage n - d + 1; an action without a
// todo list is idle, at stage 1. The heuristics give the chaining fluents
// their values from these stages on every evaluated state, so the actions are
// numbered once here and a state's stages land in a reusable array.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "planners/temporal/temporally_aware_relaxer.hpp"

namespace dravo {
class SearchState;
}

namespace dravo::tp {

class SearchState;

// The temporal state `state` is the base of: the temporal planners evaluate
// nothing else.
const SearchState& temporal_state(const dravo::SearchState& state);

class ChainStages {
 public:
  // InternalError with an empty message when an action's stages are not
  // numbered 1 to n.
  explicit ChainStages(const model::TemporallyAwareRelaxer::ChainingFluents& chains);

  // Actions are numbered by name.
  std::size_t size() const { return chains.size(); }
  const std::shared_ptr<model::ActionImpl>& action(std::size_t a) const { return actions[a]; }
  // Chaining fluent k of action a is chain(a)[k - 1].
  const std::vector<Node*>& chain(std::size_t a) const { return chains[a]; }
  // Every chaining fluent, action after action, by stage.
  std::vector<Node*> all_fluents() const;

  // The stage of every action in `state` (1 for an idle one), and whether it
  // has a todo list. InternalError with an empty message for a running action
  // the relaxation does not know, or one with more pending instances than
  // stages.
  void read(const dravo::SearchState& state, std::vector<std::size_t>& stages,
            std::vector<char>& running) const;

  // The running actions of `state` only, as (action, stage) in the order of
  // the actions' numbers; the same errors as read.
  void read_running(const dravo::SearchState& state,
                    std::vector<std::pair<std::size_t, std::size_t>>& running) const;

  // n - pending + 1, or the InternalError above when pending > n.
  static std::size_t stage(std::size_t n, std::size_t pending);

 private:
  std::vector<std::shared_ptr<model::ActionImpl>> actions;
  std::vector<std::vector<Node*>> chains;
  std::unordered_map<const model::ActionImpl*, std::size_t> index;
  // The todo lengths of the state being read, kept for their room.
  mutable std::vector<std::pair<const model::ActionImpl*, std::size_t>> lengths;
};

}  // namespace dravo::tp
