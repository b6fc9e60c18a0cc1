#pragma once

// Calling the callback of a simulated effect, with the checks every caller
// needs: an effect without callback, and an answer with another number of
// values than the effect has fluents, are InternalErrors rather than a crash
// or a read past the answer.
//
// GroundSimulatedEffect is the callback of a simulated effect that the
// grounder made for one combination of parameter values: it calls the lifted
// effect with the values of that combination, whatever values it is given.

#include <memory>
#include <unordered_map>
#include <vector>

#include "expressions/node.hpp"  // the hash of Node* keys, before any map of them
#include "model/simulated_effect.hpp"

namespace dravo::model {

using FluentIndexMap = std::unordered_map<Node*, std::size_t>;

std::vector<Node*> call_simulated_effect(const SimulatedEffectImpl& effect,
                                         const SearchState* state, const FluentIndexMap& index,
                                         const std::vector<Node*>& arguments);

class GroundSimulatedEffect {
 public:
  GroundSimulatedEffect(std::shared_ptr<SimulatedEffectImpl> lifted, std::vector<Node*> values)
      : lifted(std::move(lifted)), values(std::move(values)) {}

  std::vector<Node*> operator()(const SearchState* state, const FluentIndexMap& index,
                                const std::vector<Node*>& /*arguments*/) const {
    return call_simulated_effect(*lifted, state, index, values);
  }

 private:
  std::shared_ptr<SimulatedEffectImpl> lifted;
  std::vector<Node*> values;
};

}  // namespace dravo::model
