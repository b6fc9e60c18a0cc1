#pragma once

// The temporal search state's interface and the three operations through
// which every successor computation reads and writes fluent values.
//
// - check: evaluates an untimed condition in a state; it must fold to a
//   Boolean constant.
// - apply: performs one assignment or a conjunction of assignments, all at
//   once (values and arguments are read in the state before the call) and
//   all or nothing (false when a value leaves its fluent's bounds, the state
//   then unchanged).
// - check_bounds: whether a value lies within a numeric fluent's declared
//   bounds; other fluents accept any value.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plans/search_state.hpp"

namespace dravo {
class Environment;
}

namespace dravo::model {
class ActionImpl;
class FluentImpl;
}  // namespace dravo::model

namespace dravo::tp {

// A state of the temporal planners: the fluent values of the plain state plus
// the pending events of each running action (planners/temporal/search_state.hpp).
class SearchState : public dravo::SearchState {
 public:
  SearchState(std::size_t n_values, std::size_t n_fvalues)
      : dravo::SearchState(n_values, n_fvalues) {}
  SearchState(const SearchState& other) = default;
  virtual ~SearchState() = default;

  // The number of todo lists.
  virtual std::size_t open_actions() const = 0;
  // For each action with a todo list, the number of event instances left in it.
  virtual std::unordered_map<std::shared_ptr<model::ActionImpl>, std::size_t> todo_sizes()
      const = 0;
  // The same pairs, the action by address, into `lengths` (emptied first)
  // without making a map: the heuristics read them on every state.
  using TodoLengths = std::vector<std::pair<const model::ActionImpl*, std::size_t>>;
  virtual void todo_lengths(TodoLengths& lengths) const;
};

// InternalError "A boolean constant was expected: " and the evaluated
// condition when it does not fold to true or false.
bool check(Environment& env, const SearchState& state, Node* condition,
           const FluentIndex& fluent_index);

// Any conjunct that is not an assignment to a fluent reference is an
// InternalError "Found an unknown effect kind: " followed by the conjunct.
bool apply(Environment& env, SearchState& state, Node* effect, const FluentIndex& fluent_index);

bool check_bounds(Environment& env, const std::shared_ptr<model::FluentImpl>& fluent, Node* value);

}  // namespace dravo::tp
