#pragma once

// The instantaneous view of one ground action that every forward search and
// relaxed-planning heuristic reads.
//
// Every condition of the action counts as a precondition whatever its time
// ([start], [end], [all] or a point inside the action). A condition checked
// after the start is also a precondition on the values the start effects
// give (the condition with each assigned reference replaced by its start
// value), so an action whose start effect falsifies its own invariant or end
// condition is never applicable in this view.
// Every assignment effect counts as one effect whatever its time; of a start
// and an end effect on the same reference the end one wins, any other pair
// on one reference is refused. The precondition is kept in four forms: the
// list of conditions, one conjunction node, its DNF and the flat list of its
// atoms (what lies under conjunctions and disjunctions, negations unopened).
//
// Copies share the problem, the action and the effect objects, and carry the
// cache of the relaxed add list.

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compilers/effect.hpp"
#include "expressions/node.hpp"

namespace dravo {

namespace model {
class ActionImpl;
class ProblemInstanceImpl;
struct SimulatedEffectImpl;
}  // namespace model

// A disjunction of conjunctions of atoms; empty means "no condition".
using DnfCondition = std::vector<std::unordered_set<Node*>>;

class ClassicalAction {
 public:
  // InternalError for an action with parameters, a timed use of the duration,
  // effects on one reference that cannot be ordered, and simulated effects on
  // a fluent that also has an ordinary effect.
  ClassicalAction(std::shared_ptr<model::ProblemInstanceImpl> problem,
                  std::shared_ptr<model::ActionImpl> action);

  std::shared_ptr<model::ActionImpl> action() const { return ground_action; }
  double cost() const { return 1.0; }
  Node* condition() const { return precondition; }
  const DnfCondition& dnf_condition() const { return dnf; }
  const std::vector<Node*>& conditions() const { return condition_list; }
  const std::vector<Node*>& predicates_conditions() const { return precondition_atoms; }
  const std::unordered_map<Node*, std::shared_ptr<Effect>>& effects() const { return effect_map; }
  const std::vector<std::shared_ptr<model::SimulatedEffectImpl>>& simulated_effects() const;

  // The atoms the action can make true in a relaxed task: references of
  // Boolean fluents (or their negations), and equalities of a reference with
  // each value it may take for object fluents, and for numeric ones too when
  // `with_numeric`. Computed on the first call that finds any and cached for
  // good, whatever the flag of later calls.
  const std::unordered_set<Node*>& predicates_added(bool with_numeric);

 private:
  // The steps of construction (classical_action.cpp).
  struct Reading;
  void read_statements(Reading& reading);
  void add_effect(Node* statement, Node* body, std::shared_ptr<Effect> effect, Reading& reading);
  void refuse_simulated_writes_of_assigned(const Reading& reading);
  void add_conditions_after_start(const Reading& reading);

  std::shared_ptr<model::ProblemInstanceImpl> problem;
  std::shared_ptr<model::ActionImpl> ground_action;
  Node* precondition = nullptr;
  DnfCondition dnf;
  std::vector<Node*> condition_list;
  std::vector<Node*> precondition_atoms;
  std::unordered_set<Node*> added_atoms;
  std::unordered_map<Node*, std::shared_ptr<Effect>> effect_map;
};

}  // namespace dravo
