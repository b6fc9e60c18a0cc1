// Folding of connectives, equalities, comparisons and constant applications.

#include "expressions/expression_simplifier.hpp"

#include <vector>

#include "core/numbers.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/model_queries.hpp"
#include "expressions/set_constant_equality.hpp"

namespace dravo::model {

// The first absorbing truth value decides; the neutral one drops out.
Node* ExpressionSimplifier::fold_connective(Node* e, bool absorbing) const {
  // absorbing is true for or and false for and. Children are taken simplified, so and(x, true, y)
  // becomes and(x, y), and(x, false) returns that false node, and or(false, false) runs out of
  // operands and becomes false.
  ExpressionFactory& f = factory();
  std::vector<Node*> remaining;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    Node* value = child_value(e, i);
    if (f.is_boolean_constant(value)) {
      if (f.get_boolean_constant(value) == absorbing) return value;
      continue;
    }
    remaining.push_back(value);
  }
  if (remaining.empty()) return f.make_boolean_constant(!absorbing);
  // A single survivor is returned bare, e.g. or(x, false) gives x rather than or(x).
  if (remaining.size() == 1) return remaining.front();
  return absorbing ? f.make_or(remaining) : f.make_and(remaining);
}

Node* ExpressionSimplifier::walk_and(Node* e) const {
  return fold_connective(e, false);
}

Node* ExpressionSimplifier::walk_or(Node* e) const {
  return fold_connective(e, true);
}

Node* ExpressionSimplifier::walk_not(Node* e) const {
  ExpressionFactory& f = factory();
  Node* a = child_value(e, 0);
  // Only a constant operand folds; otherwise not is rebuilt over the simplified operand.
  if (f.is_boolean_constant(a)) return f.make_boolean_constant(!f.get_boolean_constant(a));
  return f.make_not(a);
}

Node* ExpressionSimplifier::walk_imply(Node* e) const {
  ExpressionFactory& f = factory();
  Node* a = child_value(e, 0);
  Node* b = child_value(e, 1);
  // A known antecedent decides: true yields b, and false makes the implication true whatever b is.
  if (f.is_boolean_constant(a))
    return f.get_boolean_constant(a) ? b : f.make_boolean_constant(true);
  // A true consequent is returned itself, being true; a false one leaves not a, e.g. implies(x,
  // false) becomes (not x).
  if (f.is_boolean_constant(b)) return f.get_boolean_constant(b) ? b : f.make_not(a);
  return f.make_imply(a, b);
}

Node* ExpressionSimplifier::walk_iff(Node* e) const {
  ExpressionFactory& f = factory();
  Node* a = child_value(e, 0);
  Node* b = child_value(e, 1);
  const bool a_known = f.is_boolean_constant(a);
  if (!a_known && !f.is_boolean_constant(b)) return f.make_iff(a, b);
  // When both sides are constants, a is taken as the known one.
  Node* known = a_known ? a : b;
  Node* other = a_known ? b : a;
  // With one side known true the result is the other side, e.g. iff(x, true) gives x.
  if (f.get_boolean_constant(known)) return other;
  // Simplify the negation too, so that a constant operand folds.
  return (*this)(f.make_not(other));
}

Node* ExpressionSimplifier::walk_equals(Node* e) const {
  ExpressionFactory& f = factory();
  Node* a = child_value(e, 0);
  Node* b = child_value(e, 1);
  // Pointer equality is enough for true because the factory hash-conses nodes, so equal structure
  // is one node.
  if (a == b) return f.make_boolean_constant(true);
  if (!f.is_constant(a) || !f.is_constant(b)) {
    // Distinct objects are different values.
    if (f.is_instance_reference(a) && f.is_instance_reference(b)) {
      return f.make_boolean_constant(false);
    }
    return f.make_equals(a, b);
  }
  return fold_constant_equality(a, b);
}

// Distinct nodes of one number kind are distinct values (numbers are
// interned); an integer and a rational may still be equal.
Node* ExpressionSimplifier::fold_constant_equality(Node* a, Node* b) const {
  ExpressionFactory& f = factory();
  // Only a mixed integer and rational pair is compared numerically: integer 2 against rational 2
  // gives true, against 5/2 false.
  if (f.is_integer_constant(a) != f.is_integer_constant(b) &&
      (f.is_integer_constant(a) || f.is_rational_constant(a)) &&
      (f.is_integer_constant(b) || f.is_rational_constant(b))) {
    return f.make_boolean_constant(number_value(a) == number_value(b));
  }
  if (f.is_set_constant(a) && f.is_set_constant(b)) {
    switch (compare_set_constants(f, a, b)) {
      case SetEquality::kEqual:
        return f.make_boolean_constant(true);
      case SetEquality::kDifferent:
        return f.make_boolean_constant(false);
      case SetEquality::kUnknown:
        return f.make_equals(a, b);
    }
  }
  // Any other pair of constants is distinct as nodes, since a == b was tested first, so same-kind
  // numbers and mismatched kinds give false.
  return f.make_boolean_constant(false);
}

rational ExpressionSimplifier::number_value(Node* constant) const {
  ExpressionFactory& f = factory();
  // Integers are lifted to rational so mixed comparisons work, e.g. 1 < 3/2 compares 1/1 with 3/2
  // and folds to true.
  if (f.is_rational_constant(constant)) return f.get_rational_constant(constant);
  return rational(f.get_integer_constant(constant));
}

Node* ExpressionSimplifier::walk_lt(Node* e) const {
  ExpressionFactory& f = factory();
  Node* a = child_value(e, 0);
  Node* b = child_value(e, 1);
  if (!f.is_constant(a) || !f.is_constant(b)) return f.make_lt(a, b);
  // Comparisons fold only when both sides are constants, and the result is a boolean constant
  // node.
  return f.make_boolean_constant(number_value(a) < number_value(b));
}

Node* ExpressionSimplifier::walk_le(Node* e) const {
  ExpressionFactory& f = factory();
  Node* a = child_value(e, 0);
  Node* b = child_value(e, 1);
  if (!f.is_constant(a) || !f.is_constant(b)) return f.make_le(a, b);
  return f.make_boolean_constant(number_value(a) <= number_value(b));
}

Node* ExpressionSimplifier::walk_gt(Node* e) const {
  ExpressionFactory& f = factory();
  Node* a = child_value(e, 0);
  Node* b = child_value(e, 1);
  if (!f.is_constant(a) || !f.is_constant(b)) return f.make_gt(a, b);
  return f.make_boolean_constant(number_value(a) > number_value(b));
}

Node* ExpressionSimplifier::walk_ge(Node* e) const {
  ExpressionFactory& f = factory();
  Node* a = child_value(e, 0);
  Node* b = child_value(e, 1);
  if (!f.is_constant(a) || !f.is_constant(b)) return f.make_ge(a, b);
  return f.make_boolean_constant(number_value(a) >= number_value(b));
}

// The value stored in the constant's function value, as it is stored there.
Node* ExpressionSimplifier::walk_constant_reference(Node* e) const {
  ExpressionFactory& f = factory();
  const auto constant = f.get_constant_from_reference(e);
  const std::vector<Node*> args = children_values(e);
  // A stored value for these simplified arguments replaces the reference; without one, the
  // reference is rebuilt over the simplified arguments.
  if (Node* value = constant_value(*constant, args)) return value;
  return f.make_constant_reference(constant, args);
}

}  // namespace dravo::model
