#pragma once

// Replaces an application of a fluent or constant whose finite-domain
// arguments are constant by the ground fluent or constant that the grounder
// made for those values:
//
//   at(r1, ?p)  ->  at_3(?p)    when at_3 stands for at(r1, _) and the
//                               second parameter is not a finite domain
//   f(?x + 1)   ->  f_2         once ?x was replaced by 2 (simplified to 3)
//
// Arguments at finite-domain parameters are simplified and must become a
// constant or an object (GroundingFailedError "To ground a functional apply
// its parameters must be constant"); the other arguments stay exactly as
// written. A fluent application without grounding stays unchanged; a constant
// application without grounding has no value (UndefinedConstantError with an
// empty message). With `ground_fluents` false the walk changes nothing.

#include "compilers/grounding_key.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/node_kinds.hpp"

namespace dravo::model {

class ConstantImpl;
class FluentImpl;

class FunApplySubstituter : public ExpressionIdentity {
 public:
  // The tables are the grounder's and must outlive the substituter.
  FunApplySubstituter(Environment& env, ExpressionFactory& factory,
                      const GroundingTable<FluentImpl>& fluent_groundings,
                      const GroundingTable<ConstantImpl>& constant_groundings, bool ground_fluents);

  Node* walk_fluent_reference(Node* e) const override;
  Node* walk_constant_reference(Node* e) const override;
  // Whether the walk may change an expression that holds these node kinds
  // (NodeKinds bits); where not, it gives the expression back as it is.
  bool may_change(NodeKinds::KindSet kinds) const;
  // Also forgets the simplifier's walks.
  void clear_memoization() const override;

 private:
  // The values at the finite-domain parameters and the other arguments.
  template <typename Declaration>
  void split_arguments(const Declaration& declaration, Node* e, std::vector<Node*>& values,
                       std::vector<Node*>& others) const;

  ExpressionFactory& factory;
  ExpressionSimplifier simplifier;
  const GroundingTable<FluentImpl>* fluent_groundings;
  const GroundingTable<ConstantImpl>* constant_groundings;
  bool ground_fluents;
};

}  // namespace dravo::model
