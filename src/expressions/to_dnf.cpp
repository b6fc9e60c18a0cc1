#include "expressions/to_dnf.hpp"

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_walker_impl.hpp"

namespace dravo::model {

template class ExpressionWalker<Disjunction>;

// Distributes the conjunction over the operands' disjunctions: every union of
// one conjunct per operand, earlier operands varying slowest. With no
// operands the conjunction is true: one empty conjunct.
Disjunction ToDNF::walk_and(Node* e) const {
  if (e->n == 0) return Disjunction{Conjunct{}};
  Disjunction accumulated = memoized_value(e->children[0]);
  for (std::uint64_t i = 1; i < e->n; ++i) {
    const Disjunction& operand = memoized_value(e->children[i]);
    if (operand.size() == 1) {
      // One conjunct (a literal, or a conjunction of them): extended in place,
      // so a long conjunction of literals costs linear time, not quadratic.
      for (Conjunct& left : accumulated) left.insert(operand[0].begin(), operand[0].end());
      continue;
    }
    Disjunction product;
    product.reserve(accumulated.size() * operand.size());
    for (const Conjunct& left : accumulated) {
      for (const Conjunct& right : operand) {
        Conjunct& merged = product.emplace_back(left);
        merged.insert(right.begin(), right.end());
      }
    }
    accumulated = std::move(product);
  }
  return accumulated;
}

Disjunction ToDNF::walk_or(Node* e) const {
  Disjunction result;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    const Disjunction& operand = memoized_value(e->children[i]);
    result.insert(result.end(), operand.begin(), operand.end());
  }
  return result;
}

// Fluents come first in equalities with objects, as the planners expect.
Disjunction ToDNF::walk_equals(Node* e) const {
  ExpressionFactory& f = factory();
  Node* first = e->children[0];
  Node* second = e->children[1];
  if (f.is_fluent_reference(second) && f.is_instance_reference(first)) {
    return literal(f.make_equals(second, first));
  }
  return literal(e);
}

Disjunction ToDNF::unsupported(Node*) {
  throw InternalError("Not supported!");
}

}  // namespace dravo::model
