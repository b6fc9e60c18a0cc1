#pragma once

// Negation normal form of a Boolean expression: negations are pushed down
// onto atoms, and implications, equivalences and equalities of Boolean
// operands become conjunctions and disjunctions.
//
//   not (x implies y)  ->  (x and (not y))
//   not (x iff y)      ->  ((x and (not y)) or ((not x) and y))
//
// Anything that is not a connective (comparisons, references, truth values,
// effects, ...) is an atom: it is kept, or negated with a NOT node, and its
// children are not looked at; not (x < 3) stays a negated comparison.
//
// There is no memo: each call converts its input afresh and a shared
// subexpression is converted once per occurrence, in the order the
// conversion meets it (which fixes the ids of the nodes it builds). Nested
// equivalences therefore cost exponential time. The conversion keeps its own
// stack, so deep expressions cannot overflow the call stack.

#include "core/env_object.hpp"
#include "expressions/node.hpp"

namespace dravo::model {

class ToNNF : public EnvObject {
 public:
  explicit ToNNF(Environment& env) : EnvObject(env) {}

  Node* operator()(Node* expression) const { return recursive_conversion(expression, true); }

  // An expression in negation normal form equivalent to `node` when
  // `positive`, and to its negation otherwise.
  Node* recursive_conversion(Node* node, bool positive) const;
};

}  // namespace dravo::model
