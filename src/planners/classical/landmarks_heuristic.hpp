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
//
// Once extracted, the landmarks are numbered and each one made of slot
// literals (or a disjunction of them) is compiled to tests of slot values, so
// an evaluation reads the state's slots instead of evaluating expressions;
// when one is not, every evaluation goes by fluents_value and the evaluator.
// References beyond the index (`extra`, a derived heuristic's own) take their
// values from extra_values. Reached landmarks are kept as bit rows, a bit per
// number, in one growing table; a record names a row.

#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/expression_scope.hpp"
#include "planners/classical/flat_lists.hpp"
#include "planners/classical/heuristic.hpp"
#include "planners/classical/relaxed_effects.hpp"
#include "planners/classical/slot_literals.hpp"

namespace dravo {

class HLandmarks : public Heuristic {
 public:
  using LandmarkSet = std::set<Node*, model::ExpressionLt>;
  using Ordering = std::pair<Node*, Node*>;
  using FluentValues = std::unordered_map<Node*, Node*>;
  // The row of reached landmarks of an evaluated state.
  using Record = std::uint32_t;
  static constexpr Record kNoRecord = ~Record{0};

  // Copies all three; there are no landmarks before initialize().
  HLandmarks(Environment& env, const FluentIndex& fluent_index, const DnfCondition& goal_dnf,
             const std::vector<ClassicalAction>& actions);
  ~HLandmarks() override;

  // Extracts the landmarks and orderings; `values` holds every ground fluent
  // reference's value in the initial state.
  void initialize(FluentValues& values);

  double operator()(const SearchState& state) override;
  // The value with every landmark evaluated on fluents_value: what
  // operator() gives.
  double value_by_expressions(const SearchState& state);
  virtual FluentValues fluents_value(const SearchState& state) const;
  virtual bool is_initial_state(const SearchState& state) const = 0;
  // The record of the landmarks reached by the state's parent, kNoRecord for
  // none.
  virtual Record parent_reached(const SearchState& state) const = 0;
  virtual void set_reached(const SearchState& state, Record reached) = 0;
  // Whether evaluations read the landmarks' slot tests.
  bool compiled_tests() const { return compiled; }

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

 protected:
  // `extra`: references without a slot, which fluents_value and extra_values
  // give values.
  HLandmarks(Environment& env, const FluentIndex& fluent_index, const DnfCondition& goal_dnf,
             const std::vector<ClassicalAction>& actions, std::vector<Node*> extra);
  // The values of the extra references in `state`, in their order; valid
  // until the next call. None here.
  virtual const std::vector<Node*>& extra_values(const SearchState& state);

 private:
  // Numbers the landmarks, compiles their tests and their orderings by
  // number, once the extraction is over.
  void compile();
  // Per landmark: 1 true, 0 false, 2 neither, into `truth`.
  void read_truths(const SearchState& state);
  void evaluate_truths(const SearchState& state);
  double count(const SearchState& state);
  bool is_reached(const std::uint64_t* row, std::uint32_t landmark) const {
    return row != nullptr && (row[landmark / 64] >> (landmark % 64) & 1) != 0;
  }

  FluentIndex fluent_index;
  DnfCondition goal_dnf;
  std::vector<ClassicalAction> actions;
  RelaxedEffects effects;
  LandmarkSet landmark_set;
  std::set<Ordering> ordering_set;
  std::vector<Node*> goal_landmark_list;

  std::vector<Node*> extra;

  // By number: the landmarks in the set's order; the literals of each (it
  // holds when one does), when all are compiled; the numbers of the x of
  // every (x, L) and of the y of every (L, y), where one past the last
  // number stands for an ordered node no longer a landmark (never reached);
  // whether the goal gave it.
  std::vector<Node*> numbered;
  bool compiled = false;
  FlatLists<SlotTest> tests;
  FlatLists<std::uint32_t> before;
  FlatLists<std::uint32_t> after;
  std::vector<char> from_goal;
  std::size_t row_words = 0;
  // The reached rows, row_words words each, record after record.
  std::vector<std::uint64_t> reached_rows;
  // Per evaluation.
  std::vector<char> truth;
  std::vector<std::uint64_t> reached;
};

}  // namespace dravo
