#pragma once

// What an applicable action contributes to the value sets of a relaxed
// exploration (max heuristic, first achievers of landmarks): every value its
// effects can assign, pruned by the fluent's type, under every ground
// reference its arguments may name; for a simulated effect (and, when asked,
// for an effect that assigns a fluent its own value) every value its relaxed
// add list allows.
//
// The ground targets and the type of each effect are worked out once per
// action; an exploration then only evaluates the effect values.
//
// Value sets of fluents whose type is no finite domain can grow without end
// under arithmetic effects; merge() reports when one of them passes
// kValueLimit so that the exploration can stop.

#include <cstddef>
#include <memory>
#include <vector>

#include "planners/classical/all_values_evaluator.hpp"
#include "planners/classical/classical_action.hpp"

namespace dravo {

class RelaxedEffects {
 public:
  // More values than this in the set of a fluent without a finite domain
  // ends a relaxed exploration.
  static constexpr std::size_t kValueLimit = 1000;

  // Keeps a pointer to `actions`, which must not move while this lives.
  RelaxedEffects(Environment& env, std::vector<ClassicalAction>& actions);

  // Whether the condition of action `a` can be true under `values`, the map
  // `evaluator` reads. Conditions made of Boolean fluent literals only are
  // read off the sets directly.
  bool condition_possible(std::size_t a, AllValuesEvaluator& evaluator,
                          const ValueSetMap& values) const;

  // Adds to `target` what action `a` contributes, evaluating with `evaluator`.
  // With `own_value_widens`, f := f makes every value of f's add list possible.
  void contribute(std::size_t a, AllValuesEvaluator& evaluator, ValueSetMap& target,
                  bool own_value_widens) const;

  // Unites `added` into `values`; true when a set of a fluent without a finite
  // domain now holds more than kValueLimit values.
  bool merge(ValueSetMap& values, const ValueSetMap& added) const;
  // True when some set of a fluent without a finite domain is over the limit.
  bool over_limit(const ValueSetMap& values) const;

  static std::size_t count(const ValueSetMap& values);

 private:
  struct Target {
    Node* reference;  // the ground reference, when every argument is a constant
    Node* value;
    Node* written;  // the reference as written
    std::shared_ptr<model::TypeBase> type;
    bool own_value;  // assigns the reference its own value
    bool constant;   // the value is a constant: `values` holds it, pruned
    ValueSet values;
  };
  // A Boolean fluent reference and the truth value a condition needs of it.
  struct Literal {
    Node* reference;
    Node* needed;
  };

  // The values that the add list of action `a` allows for `reference`.
  void add_list_values(std::size_t a, Node* reference, ValueSet& into) const;
  bool unbounded(Node* reference) const;

  Environment& env;
  std::vector<ClassicalAction>* actions;
  std::vector<std::vector<Target>> targets;
  // Per action: its conditions as literals, when they all are.
  std::vector<std::vector<Literal>> literals;
  std::vector<char> literal_only;
};

}  // namespace dravo
