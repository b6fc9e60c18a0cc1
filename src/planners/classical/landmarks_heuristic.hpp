#pragma once

// Landmark counting. Once, before the search, initialize() extracts from the
// goal conditions every plan is taken to make true (landmarks: atoms or
// disjunctions of atoms) and orderings between them (x before y), chaining
// backwards through the first achievers that a relaxed exploration from the
// initial state finds. During the search each path tracks which landmarks it
// has reached; the value is the number of landmarks not reached yet plus the
// reached ones that are false and still needed (a goal landmark, or one
// ordered before an unreached landmark). It is never a dead end.
//
// Where a state's values come from and where the reached landmarks of its
// parent are kept is decided by derived classes, through the virtual slots
// fluents_value, is_initial_state, parent_reached and set_reached.
//
// Landmark sets are ordered by node identity, so the extraction does the same
// work in the same order on every run.

#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/expression_scope.hpp"
#include "planners/classical/heuristic.hpp"
#include "planners/classical/relaxed_effects.hpp"

namespace dravo {

class HLandmarks : public Heuristic {
 public:
  using LandmarkSet = std::set<Node*, model::ExpressionLt>;
  using Ordering = std::pair<Node*, Node*>;
  using FluentValues = std::unordered_map<Node*, Node*>;

  // Copies all three; there are no landmarks before initialize().
  HLandmarks(Environment& env, const FluentIndex& fluent_index, const DnfCondition& goal_dnf,
             const std::vector<ClassicalAction>& actions);
  ~HLandmarks() override;

  // Extracts the landmarks and orderings; `values` holds every ground fluent
  // reference's value in the initial state.
  void initialize(FluentValues& values);

  double operator()(const SearchState& state) override;
  virtual FluentValues fluents_value(const SearchState& state) const;
  virtual bool is_initial_state(const SearchState& state) const = 0;
  virtual const LandmarkSet& parent_reached(const SearchState& state) const = 0;
  virtual void set_reached(const SearchState& state, LandmarkSet& reached) = 0;

  // Groups the atoms of the disjuncts by position: one candidate per
  // position, the atom itself or the disjunction of the atoms found there.
  std::vector<Node*> landmarks_from_dnf(const DnfCondition& dnf) const;
  // Copies of the actions that first make `landmark` possible in a relaxed
  // exploration from `values`; orders `landmark` before every landmark the
  // exploration leaves impossible.
  std::vector<ClassicalAction> first_achievers(Node* landmark, const FluentValues& values);

  bool can_be_true(AllValuesEvaluator& evaluator, Node* condition) const;
  // Some disjunct has every atom possible.
  bool can_be_true(AllValuesEvaluator& evaluator, const DnfCondition& dnf) const;
  unsigned long get_num_assignments(ValueSetMap& values) const {
    return RelaxedEffects::count(values);
  }

  const LandmarkSet& landmarks() const { return landmark_set; }
  const std::set<Ordering>& orderings() const { return ordering_set; }
  const std::vector<Node*>& goal_landmarks() const { return goal_landmark_list; }

 private:
  // Orderings by landmark, made once the extraction is over.
  void index_orderings();

  FluentIndex fluent_index;
  DnfCondition goal_dnf;
  std::vector<ClassicalAction> actions;
  RelaxedEffects effects;
  LandmarkSet landmark_set;
  std::set<Ordering> ordering_set;
  std::vector<Node*> goal_landmark_list;

  std::unordered_map<Node*, std::vector<Node*>> before;  // L -> the x of every (x, L)
  std::unordered_map<Node*, std::vector<Node*>> after;   // L -> the y of every (L, y)
  std::unordered_set<Node*> from_goal;
};

}  // namespace dravo
