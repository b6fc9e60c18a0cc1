/*
 * Calls a simulated effect's callback with the given state, fluent index and arguments and returns
 * its values unchanged, refusing a missing callback before the call and a value count other than
 * the effect's fluent count after it.
 */
#include "compilers/simulated_effect_call.hpp"

#include "core/errors.hpp"

namespace dravo::model {

std::vector<Node*> call_simulated_effect(const SimulatedEffectImpl& effect,
                                         const SearchState* state, const FluentIndexMap& index,
                                         const std::vector<Node*>& arguments) {
  if (!effect.callback) throw InternalError("Found a simulated effect without a callback");
  std::vector<Node*> values = effect.callback(state, index, arguments);
  if (values.size() != effect.fluents.size()) {
    throw InternalError("A simulated effect gave ")
        << values.size() << " values for " << effect.fluents.size() << " fluents";
  }
  return values;
}

}  // namespace dravo::model
