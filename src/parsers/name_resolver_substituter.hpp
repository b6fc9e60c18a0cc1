#pragma once

// NameResolverExpressionSubstituter: the rewriter of the resolver's
// expression pass. It replaces each unresolved symbol by what its name stands
// for in the substitution map (the base substituter's work), and adds the two
// forms that need the model:
//
// - a scoped name left.right: the member `right` is looked up among the
//   fluents and constants declared directly in the user type of `left` (for
//   a.b.c, in the type of the member b);
// - a universal quantifier: its variables are bound to their uses in the body,
//   where no enclosing scope already bound the name. Variables typed by a
//   user type name get their type from the type table.
//
// Rewriting is memoised per node for the walker's life, so one walker serves
// all statements of a scope.

#include "expressions/expression_substituter.hpp"
#include "parsers/name_resolver.hpp"

namespace dravo {

class NameResolverExpressionSubstituter : public model::ExpressionSubstituter {
 public:
  // Refers to the map and the table, which must outlive the walker and stay
  // as they are while it is used.
  // A lenient walker leaves a scoped name whose left side it cannot resolve
  // as it is, where a strict one reports it: the scan for constant
  // initialisations knows no fluents yet and must not reject a scoped name
  // such as my_truck.position that the binding of names resolves later.
  NameResolverExpressionSubstituter(Environment& env, const resolution::SubstitutionMap& symbols,
                                    const resolution::TypeTable& types, bool lenient = false);

  Node* walk_dot(Node* expression) const override;
  Node* walk_forall(Node* expression) const override;

 private:
  const resolution::TypeTable& types_;
  bool lenient_;
};

}  // namespace dravo
