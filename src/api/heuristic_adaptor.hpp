#pragma once

// The caller's C heuristic as the library's heuristic function: two words,
// the callback and the user data, neither owned. Each call hands the callback
// views of the state and of the planner's fluent index that are valid for
// that call only, and returns its value unchanged (exactly -1: a dead end).

#include "api/handles.hpp"
#include "core/errors.hpp"
#include "dravo/api/dravo.h"
#include "plans/search_state.hpp"

namespace dravo::api {

class HeuristicAdaptor {
 public:
  // InvalidParameterError for a null callback.
  HeuristicAdaptor(dravo_heuristic_callback callback, void* user_data)
      : callback(callback), user_data(user_data) {
    if (callback == nullptr) throw InvalidParameterError("A heuristic callback is required");
  }

  double operator()(const SearchState* state, const FluentIndex& index) const {
    return callback(make_classical_state_handle(const_cast<SearchState&>(*state)),
                    make_interpretation_handle(const_cast<FluentIndex&>(index)), user_data);
  }

 private:
  dravo_heuristic_callback callback;
  void* user_data;
};

}  // namespace dravo::api
