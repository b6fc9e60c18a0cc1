/*
 * Rewrites fluent and constant applications into the ground fluents and constants that the
 * grounder recorded, and otherwise copies the expression node by node. For each application,
 * split_arguments divides the arguments. Those at finite-domain parameters are simplified and,
 * together with the declaration, form the lookup key. The remaining arguments become the arguments
 * of the new application. The simplifier keeps a memo of its own, so clear_memoization empties it
 * along with the inherited one, and may_change lets a caller skip expressions holding no node kind
 * that the walk rebuilds.
 */
#include "compilers/fun_apply_substituter.hpp"

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "model/builtin_types.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"

namespace dravo::model {

// Only pointers to the tables are kept, so entries the grounder adds to them after construction
// are seen by later walks.
FunApplySubstituter::FunApplySubstituter(Environment& env, ExpressionFactory& factory,
                                         const GroundingTable<FluentImpl>& fluent_groundings,
                                         const GroundingTable<ConstantImpl>& constant_groundings,
                                         bool ground_fluents)
    : ExpressionIdentity(env),
      factory(factory),
      simplifier(env),
      fluent_groundings(&fluent_groundings),
      constant_groundings(&constant_groundings),
      ground_fluents(ground_fluents) {}

void FunApplySubstituter::clear_memoization() const {
  ExpressionIdentity::clear_memoization();
  // The simplifier's memo is separate from the inherited one, and clearing only the latter would
  // leave simplified arguments cached from an earlier walk.
  simplifier.clear_memoization();
}

template <typename Declaration>
void FunApplySubstituter::split_arguments(const Declaration& declaration, Node* e,
                                          std::vector<Node*>& values,
                                          std::vector<Node*>& others) const {
  const Parameters& parameters = declaration.parameters();
  // The loop stops at the shorter of the parameter list and the child count, so an argument beyond
  // the declared parameters goes into neither vector.
  for (std::size_t i = 0; i < parameters.size() && i < e->n; ++i) {
    Node* argument = e->children[i];
    if (!parameters[i]->type()->is_finite_domain()) {
      others.push_back(argument);
      continue;
    }
    // Only finite-domain arguments are simplified, because only they feed the lookup key.
    Node* value = simplifier(argument);
    if (!factory.is_constant(value) && !factory.is_instance_reference(value)) {
      throw GroundingFailedError("To ground a functional apply its parameters must be constant");
    }
    values.push_back(value);
  }
}

// With ground_fluents false only FORALL is in the set, so an expression without a forall is handed
// back unwalked.
bool FunApplySubstituter::may_change(NodeKinds::KindSet kinds) const {
  // A forall is made anew, whatever its parts.
  NodeKinds::KindSet changed = NodeKinds::bit(FORALL);
  if (ground_fluents)
    changed |= NodeKinds::bit(FLUENT_REFERENCE) | NodeKinds::bit(CONSTANT_REFERENCE);
  return (kinds & changed) != 0;
}

Node* FunApplySubstituter::walk_fluent_reference(Node* e) const {
  // An application without arguments has nothing to look up, and returning e here keeps the walk
  // an identity when grounding is off.
  if (!ground_fluents || e->n == 0) return e;
  auto fluent = factory.get_fluent_from_reference(e);
  std::vector<Node*> values, others;
  split_arguments(*fluent, e, values, others);
  auto found = fluent_groundings->find(GroundingKey<FluentImpl>(fluent, std::move(values)));
  // A fluent with no finite-domain parameter was kept lifted and has no entry, so its application
  // stays as written.
  if (found == fluent_groundings->end()) return e;
  return factory.make_fluent_reference(found->second, others);
}

Node* FunApplySubstituter::walk_constant_reference(Node* e) const {
  if (!ground_fluents || e->n == 0) return e;
  auto constant = factory.get_constant_from_reference(e);
  std::vector<Node*> values, others;
  split_arguments(*constant, e, values, others);
  auto found = constant_groundings->find(GroundingKey<ConstantImpl>(constant, std::move(values)));
  // Every combination of a parametrised constant gets an entry, so a miss means no value exists;
  // ground_action_combinations catches this error and leaves that combination out.
  if (found == constant_groundings->end()) throw UndefinedConstantError("");
  return factory.make_constant_reference(found->second, others);
}

}  // namespace dravo::model
