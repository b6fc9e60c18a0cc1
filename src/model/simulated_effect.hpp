#pragma once

// An effect whose new values a caller-supplied function computes at planning
// time. The model only stores it; grounding, validation and the temporal
// planner call it with the state in which the effect happens, the index of
// each ground fluent reference in that state's values, and the actual
// arguments of the action instance. It returns one value per entry of `fluents`.

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

#include "expressions/node.hpp"  // std::hash<Node*> must be seen before the map below

namespace dravo {
class SearchState;
}  // namespace dravo

namespace dravo::model {

struct SimulatedEffectImpl {
  using Callback = std::function<std::vector<Node*>(const SearchState*,
                                                    const std::unordered_map<Node*, std::size_t>&,
                                                    const std::vector<Node*>&)>;

  Node* timing;                // when the effect happens
  std::vector<Node*> fluents;  // fluent references whose values it sets
  Callback callback;
};

}  // namespace dravo::model
