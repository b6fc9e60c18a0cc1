#include "compilers/dur_simplifier.hpp"

#include "expressions/expression_factory.hpp"

namespace dravo {

DurSimplifier::DurSimplifier(Environment& env, const Values& values)
    : model::ExpressionSimplifier(env), values(&values), epsilon(1e-5) {}

DurSimplifier::~DurSimplifier() = default;

// Either operand, as written, is the duration anchor.
bool DurSimplifier::mentions_duration(Node* e) const {
  model::ExpressionFactory& f = factory();
  return f.is_duration_anchor(e->children[0]) || f.is_duration_anchor(e->children[1]);
}

Node* DurSimplifier::walk_le(Node* e) const {
  if (!mentions_duration(e)) return model::ExpressionSimplifier::walk_le(e);
  model::ExpressionFactory& f = factory();
  Node* widened = f.make_plus(e->children[1], f.make_rational_constant(epsilon));
  return (*this)(f.make_lt(e->children[0], widened));
}

Node* DurSimplifier::walk_ge(Node* e) const {
  if (!mentions_duration(e)) return model::ExpressionSimplifier::walk_ge(e);
  model::ExpressionFactory& f = factory();
  Node* widened = f.make_minus(e->children[1], f.make_rational_constant(epsilon));
  return (*this)(f.make_gt(e->children[0], widened));
}

Node* DurSimplifier::walk_equals(Node* e) const {
  if (!mentions_duration(e)) return model::ExpressionSimplifier::walk_equals(e);
  model::ExpressionFactory& f = factory();
  Node* a = e->children[0];
  Node* b = e->children[1];
  return (*this)(f.make_and(f.make_le(a, b), f.make_ge(a, b)));
}

// A duration written as an assignment (duration := 10) is checked as the
// equality duration == 10. Assignments to fluents never reach here: plan
// steps hand them to the simulation as effects.
Node* DurSimplifier::walk_assign(Node* e) const {
  return walk_equals(e);
}

void DurSimplifier::do_memoize_value(Node* e, Node* value) const {
  model::ExpressionSimplifier::do_memoize_value(e, known_value(value));
}

Node* DurSimplifier::known_value(Node* e) const {
  const auto known = values->find(e);
  return known == values->end() ? e : known->second;
}

}  // namespace dravo
