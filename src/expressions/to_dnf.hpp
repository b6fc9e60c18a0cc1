#pragma once

// Disjunctive normal form of a condition in negation normal form: a list of
// conjuncts, each a set of literal nodes; the condition holds exactly when
// every literal of some conjunct holds. An empty list is false, and a list
// holding one empty conjunct is true.
//
//   (x or y) and (z or w)  ->  {x, z}, {x, w}, {y, z}, {y, w}
//
// Negations, comparisons, references and truth values are literals; they are
// neither simplified nor checked for contradictions, and equal conjuncts may
// repeat. An equality with an object first and a fluent second becomes the
// literal with the fluent first. Implications, equivalences, effects,
// temporal qualifiers and quantifiers anywhere in the input (even below a
// literal) throw InternalError "Not supported!": convert to negation normal
// form first.
//
// The size of a conjunction's result is the product of its operands' sizes;
// nothing bounds it.

#include <unordered_set>
#include <vector>

#include "expressions/expression_walker.hpp"

namespace dravo::model {

using Conjunct = std::unordered_set<Node*>;
using Disjunction = std::vector<Conjunct>;

class ToDNF : public ExpressionWalker<Disjunction> {
 public:
  explicit ToDNF(Environment& env) : ExpressionWalker<Disjunction>(env) {}

  Disjunction walk_and(Node* e) const override;
  Disjunction walk_or(Node* e) const override;
  Disjunction walk_not(Node* e) const override { return literal(e); }
  Disjunction walk_imply(Node* e) const override { return unsupported(e); }
  Disjunction walk_iff(Node* e) const override { return unsupported(e); }
  Disjunction walk_equals(Node* e) const override;
  Disjunction walk_lt(Node* e) const override { return literal(e); }
  Disjunction walk_le(Node* e) const override { return literal(e); }
  Disjunction walk_gt(Node* e) const override { return literal(e); }
  Disjunction walk_ge(Node* e) const override { return literal(e); }
  Disjunction walk_times(Node* e) const override { return literal(e); }
  Disjunction walk_plus(Node* e) const override { return literal(e); }
  Disjunction walk_div(Node* e) const override { return literal(e); }
  Disjunction walk_minus(Node* e) const override { return literal(e); }
  Disjunction walk_sqrt(Node* e) const override { return literal(e); }
  Disjunction walk_in(Node* e) const override { return literal(e); }
  Disjunction walk_subset(Node* e) const override { return literal(e); }
  Disjunction walk_union(Node* e) const override { return literal(e); }
  Disjunction walk_intersection(Node* e) const override { return literal(e); }
  Disjunction walk_difference(Node* e) const override { return literal(e); }
  Disjunction walk_assign(Node* e) const override { return unsupported(e); }
  Disjunction walk_increase(Node* e) const override { return unsupported(e); }
  Disjunction walk_decrease(Node* e) const override { return unsupported(e); }
  Disjunction walk_in_assign(Node* e) const override { return unsupported(e); }
  Disjunction walk_interval(Node* e) const override { return unsupported(e); }
  Disjunction walk_temporal_expression(Node* e) const override { return unsupported(e); }
  Disjunction walk_start(Node* e) const override { return literal(e); }
  Disjunction walk_end(Node* e) const override { return literal(e); }
  Disjunction walk_duration(Node* e) const override { return literal(e); }
  Disjunction walk_time(Node* e) const override { return literal(e); }
  Disjunction walk_true(Node* e) const override { return literal(e); }
  Disjunction walk_false(Node* e) const override { return literal(e); }
  Disjunction walk_rational_constant(Node* e) const override { return literal(e); }
  Disjunction walk_set_constant(Node* e) const override { return literal(e); }
  Disjunction walk_integer_constant(Node* e) const override { return literal(e); }
  Disjunction walk_dot(Node* e) const override { return literal(e); }
  Disjunction walk_forall(Node* e) const override { return unsupported(e); }
  Disjunction walk_unresolved_symbol(Node* e) const override { return literal(e); }
  Disjunction walk_fluent_reference(Node* e) const override { return literal(e); }
  Disjunction walk_constant_reference(Node* e) const override { return literal(e); }
  Disjunction walk_parameter_reference(Node* e) const override { return literal(e); }
  Disjunction walk_instance_reference(Node* e) const override { return literal(e); }
  Disjunction walk_label_reference(Node* e) const override { return literal(e); }
  Disjunction walk_contains(Node* e) const override { return unsupported(e); }
  Disjunction walk_action_status_is(Node* e) const override { return literal(e); }

 private:
  // One conjunct holding only `e`.
  static Disjunction literal(Node* e) { return Disjunction{Conjunct{e}}; }
  [[noreturn]] static Disjunction unsupported(Node* e);
};

extern template class ExpressionWalker<Disjunction>;

}  // namespace dravo::model
