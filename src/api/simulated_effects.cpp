// Simulated effects: effects whose values a caller's C function computes
// while the library applies them.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "api/arrays.hpp"
#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/errors.hpp"
#include "dravo/api/dravo.h"
#include "model/simulated_effect.hpp"

using dravo::Node;

namespace {

// The callback object of an effect: the caller's function and user data,
// copied field by field and owning neither, and how many values the effect
// writes.
class CallerCallback {
 public:
  CallerCallback(dravo_simulated_effect_callback function, void* user_data,
                 std::size_t fluent_count)
      : function_(function), user_data_(user_data), fluent_count_(fluent_count) {}

  // The caller's function sees views valid for this call only. It gets a
  // copy of the arguments, so appending to the wrong vector cannot change
  // the library's. Every written fluent needs exactly one value: fewer would
  // leave fluents unwritten, more would be read past the fluent list.
  std::vector<Node*> operator()(const dravo::SearchState* state,
                                const std::unordered_map<Node*, std::size_t>& interpretation,
                                const std::vector<Node*>& arguments) const {
    if (function_ == nullptr) {
      throw dravo::InternalError("A simulated effect without a callback cannot be applied");
    }
    std::vector<Node*> lent_arguments = arguments;
    std::vector<Node*> output;
    function_(dravo_classical_state{const_cast<dravo::SearchState*>(state)},
              dravo::api::make_interpretation_handle(
                  const_cast<std::unordered_map<Node*, std::size_t>&>(interpretation)),
              dravo::api::make_vector_expr_handle(lent_arguments),
              dravo::api::make_vector_expr_handle(output), user_data_);
    if (output.size() != fluent_count_) {
      throw dravo::InternalError("A simulated effect callback gave ")
          << output.size() << " values for " << fluent_count_ << " fluents";
    }
    return output;
  }

 private:
  dravo_simulated_effect_callback function_;
  void* user_data_;
  std::size_t fluent_count_;
};

}  // namespace

extern "C" {

dravo_simulated_effect dravo_simulated_effect_new(dravo_expr timing, dravo_expr* fluents, int count,
                                                  dravo_simulated_effect_callback callback,
                                                  void* user_data) {
  return dravo::api::guard(dravo_simulated_effect{}, [&] {
    std::vector<Node*> written = dravo::api::handle_list(
        fluents, count, [](dravo_expr handle) { return dravo::api::to_expr(handle); });
    Node* when = dravo::api::to_expr(timing);
    const std::size_t fluent_count = written.size();
    auto effect =
        std::make_shared<dravo::model::SimulatedEffectImpl>(dravo::model::SimulatedEffectImpl{
            when, std::move(written), CallerCallback(callback, user_data, fluent_count)});
    return dravo::api::make_simulated_effect_handle(std::move(effect));
  });
}

}  // extern "C"
