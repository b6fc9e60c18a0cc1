#pragma once

// A temporal search state with nothing but values and scores, for tests of
// what reads and writes those.

#include "planners/temporal/state_operations.hpp"

namespace dravo::testing {

class ValuesOnly : public tp::SearchState {
 public:
  using tp::SearchState::SearchState;
  std::size_t open_actions() const override { return 0; }
  std::unordered_map<std::shared_ptr<model::ActionImpl>, std::size_t> todo_sizes() const override {
    return {};
  }
};

}  // namespace dravo::testing
