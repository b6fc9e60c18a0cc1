// Folding of sums, products, differences, quotients and square roots.

#include <cmath>
#include <limits>
#include <vector>

#include "core/numbers.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"

namespace dravo::model {

namespace {

// The constants of a sum or product, folded separately for rationals and for
// integers so that an all-integer result stays an integer.
struct ConstantTerm {
  rational rational_part;
  integer integer_part;
  std::vector<Node*> remaining;  // operands that are not constants, in order
};

template <typename Combine>
ConstantTerm collect(ExpressionFactory& f, const std::vector<Node*>& operands, int neutral,
                     Combine combine) {
  ConstantTerm term{rational(neutral), integer(neutral), {}};
  for (Node* value : operands) {
    if (!f.is_constant(value)) {
      term.remaining.push_back(value);
    } else if (f.is_rational_constant(value)) {
      term.rational_part = combine(term.rational_part, f.get_rational_constant(value));
    } else {
      term.integer_part = combine(term.integer_part, f.get_integer_constant(value));
    }
  }
  return term;
}

// The remaining operands followed by the folded constant, when there is one;
// the neutral element alone when nothing remains.
template <typename Build>
Node* assemble(ExpressionFactory& f, std::vector<Node*> remaining, Node* constant, int neutral,
               Build build) {
  if (constant == nullptr) {
    if (remaining.empty()) return f.make_integer_constant(integer(neutral));
    return build(remaining);
  }
  if (remaining.empty()) return constant;
  remaining.push_back(constant);
  return build(remaining);
}

bool is_number(ExpressionFactory& f, Node* e) {
  return f.is_integer_constant(e) || f.is_rational_constant(e);
}

rational as_rational(ExpressionFactory& f, Node* e) {
  if (f.is_rational_constant(e)) return f.get_rational_constant(e);
  return rational(f.get_integer_constant(e));
}

// A precision beyond what an unsigned long holds asks for more decimal places
// than a double's exact value has, so the largest one gives the same result.
// A negative precision fails in the conversion.
unsigned long precision_digits(const integer& digits) {
  const integer largest(std::numeric_limits<unsigned long>::max());
  if (digits > largest) return std::numeric_limits<unsigned long>::max();
  return static_cast<unsigned long>(digits);
}

}  // namespace

// A rational constant term when rationals took part and did not cancel out,
// else an integer one when the integers did not.
Node* ExpressionSimplifier::walk_plus(Node* e) const {
  ExpressionFactory& f = factory();
  const ConstantTerm term =
      collect(f, children_values(e), 0, [](const auto& a, const auto& b) { return a + b; });
  Node* constant = nullptr;
  if (term.rational_part != rational(0)) {
    constant = f.make_rational_constant(term.rational_part + rational(term.integer_part));
  } else if (term.integer_part != integer(0)) {
    constant = f.make_integer_constant(term.integer_part);
  }
  return assemble(f, term.remaining, constant, 0,
                  [&f](const std::vector<Node*>& operands) { return f.make_plus(operands); });
}

// As for sums, with 1 as the neutral element; 0 absorbs nothing.
Node* ExpressionSimplifier::walk_times(Node* e) const {
  ExpressionFactory& f = factory();
  const ConstantTerm term =
      collect(f, children_values(e), 1, [](const auto& a, const auto& b) { return a * b; });
  Node* constant = nullptr;
  if (term.rational_part != rational(1)) {
    constant = f.make_rational_constant(term.rational_part * rational(term.integer_part));
  } else if (term.integer_part != integer(1)) {
    constant = f.make_integer_constant(term.integer_part);
  }
  return assemble(f, term.remaining, constant, 1,
                  [&f](const std::vector<Node*>& operands) { return f.make_times(operands); });
}

Node* ExpressionSimplifier::walk_minus(Node* e) const {
  ExpressionFactory& f = factory();
  Node* a = child_value(e, 0);
  Node* b = child_value(e, 1);
  if (!f.is_constant(a) || !f.is_constant(b)) return f.make_minus(a, b);
  if (f.is_integer_constant(a) && f.is_integer_constant(b)) {
    return f.make_integer_constant(f.get_integer_constant(a) - f.get_integer_constant(b));
  }
  return f.make_rational_constant(as_rational(f, a) - as_rational(f, b));
}

// Two integers divide with truncation toward zero; otherwise exactly.
Node* ExpressionSimplifier::walk_div(Node* e) const {
  ExpressionFactory& f = factory();
  Node* a = child_value(e, 0);
  Node* b = child_value(e, 1);
  if (!f.is_constant(a) || !f.is_constant(b)) return f.make_div(a, b);
  if (f.is_integer_constant(a) && f.is_integer_constant(b)) {
    return f.make_integer_constant(f.get_integer_constant(a) / f.get_integer_constant(b));
  }
  return f.make_rational_constant(as_rational(f, a) / as_rational(f, b));
}

// The square root in double precision, taken exactly as a rational and
// rounded to the requested number of decimal places: sqrt(2, 3) is 707/500.
Node* ExpressionSimplifier::walk_sqrt(Node* e) const {
  ExpressionFactory& f = factory();
  Node* digits_node = e->children[1];
  const integer& digits = f.get_integer_constant(digits_node);
  Node* a = child_value(e, 0);
  if (!is_number(f, a)) return f.make_sqrt(a, digits_node);
  const unsigned long places = precision_digits(digits);
  const double root = std::sqrt(static_cast<double>(as_rational(f, a)));
  return f.make_rational_constant(round(rational(root), places));
}

}  // namespace dravo::model
