#pragma once

// The base of every state evaluator a forward search consults, and the
// heuristic whose value a caller-supplied function computes.
//
// A value is a non-negative estimate of the cost still to pay, or exactly
// kDeadEnd when the goal cannot be reached from the state. The search scores
// a state by (1 - w) g + w h, with w = weight(), the option "weight", read at
// every call so a change between two calls takes effect at once; a value
// outside [0, 1] throws InvalidParameterError (core/search_weight.hpp).

#include <functional>

#include "core/env_object.hpp"
#include "plans/search_state.hpp"

namespace dravo {

class Heuristic : public EnvObject {
 public:
  // The value of a state from which the goal cannot be reached.
  static constexpr double kDeadEnd = -1.0;

  explicit Heuristic(Environment& env) : EnvObject(env) {}
  ~Heuristic() override;

  virtual double operator()(const SearchState& state) = 0;
  // The states scored next are successors of `parent`, which the search
  // expands (null: of no state in particular; `parent` is not read then):
  // a heuristic may start them from what it works out for it.
  virtual void expanding(const SearchState* parent);
  virtual double weight() const;
  // Whether a state's score may be left out where a running action's next
  // happening follows in the same successor, which is scored instead: the
  // value owes nothing to the states scored before, and a state after such
  // a step is a dead end wherever the state before it is one.
  virtual bool scores_only_after_steps() const { return false; }
};

class HCustom : public Heuristic {
 public:
  using Function = std::function<double(const SearchState*, const FluentIndex&)>;

  // Keeps copies of both: later changes to the caller's index are not seen.
  HCustom(Environment& env, const FluentIndex& fluent_index, Function function)
      : Heuristic(env), fluent_index(fluent_index), function(std::move(function)) {}
  ~HCustom() override;

  // The function's value unchanged; whatever it throws passes through, and
  // an empty function throws std::bad_function_call.
  double operator()(const SearchState& state) override { return function(&state, fluent_index); }

 private:
  FluentIndex fluent_index;
  Function function;
};

}  // namespace dravo
