/*
 * Compares set constants in one of two ways. When every element at every depth is a known value,
 * the elements are sorted into numbers, compared by value, atoms, compared by node identity, and
 * nested sets, compared recursively. Otherwise only identical collections of element nodes prove
 * equality, and anything else stays unknown.
 */
#include "expressions/set_constant_equality.hpp"

#include <set>
#include <unordered_set>
#include <vector>

#include "core/nesting_guard.hpp"
#include "core/numbers.hpp"
#include "expressions/expression_factory.hpp"

namespace dravo::model {

namespace {

// The elements of a set constant whose values are all known, sorted by what
// decides their equality.
struct KnownElements {
  // Integers are turned into rationals, so the integer 2 and a rational of value 2 count as one
  // element.
  std::set<rational> numbers;
  std::unordered_set<Node*> atoms;  // truth values and objects: equal when the same node
  std::vector<Node*> sets;          // nested set constants
};

// A set constant is known only when every one of its elements, at any depth, is known.
bool is_known_value(const ExpressionFactory& f, Node* e) {
  NestingGuard guard;
  if (f.is_boolean_constant(e) || f.is_integer_constant(e) || f.is_rational_constant(e) ||
      f.is_instance_reference(e)) {
    return true;
  }
  if (!f.is_set_constant(e)) return false;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    if (!is_known_value(f, e->children[i])) return false;
  }
  return true;
}

KnownElements known_elements(const ExpressionFactory& f, Node* set) {
  KnownElements elements;
  for (std::uint64_t i = 0; i < set->n; ++i) {
    Node* e = set->children[i];
    if (f.is_integer_constant(e)) {
      elements.numbers.insert(rational(f.get_integer_constant(e)));
    } else if (f.is_rational_constant(e)) {
      elements.numbers.insert(f.get_rational_constant(e));
    } else if (f.is_set_constant(e)) {
      elements.sets.push_back(e);
    } else {
      // Because is_known_value passed first, only truth values and object references reach this
      // branch.
      elements.atoms.insert(e);
    }
  }
  return elements;
}

bool same_known_set(const ExpressionFactory& f, Node* a, Node* b);

// Every nested set of `from` equals some nested set of `to`.
bool sets_covered(const ExpressionFactory& f, const std::vector<Node*>& from,
                  const std::vector<Node*>& to) {
  for (Node* set : from) {
    bool found = false;
    for (Node* other : to) {
      if (same_known_set(f, set, other)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// Nested sets are checked in both directions because the lists may repeat: {{1},{1}} and {{1}}
// each cover the other.
bool same_known_set(const ExpressionFactory& f, Node* a, Node* b) {
  NestingGuard guard;
  if (a == b) return true;
  const KnownElements left = known_elements(f, a);
  const KnownElements right = known_elements(f, b);
  return left.numbers == right.numbers && left.atoms == right.atoms &&
         sets_covered(f, left.sets, right.sets) && sets_covered(f, right.sets, left.sets);
}

// Nodes that differ could still hold equal values, so unequal node sets mean unknown rather than
// different.
bool same_element_nodes(Node* a, Node* b) {
  const std::unordered_set<Node*> left(a->children, a->children + a->n);
  const std::unordered_set<Node*> right(b->children, b->children + b->n);
  return left == right;
}

}  // namespace

SetEquality compare_set_constants(const ExpressionFactory& f, Node* a, Node* b) {
  if (is_known_value(f, a) && is_known_value(f, b)) {
    return same_known_set(f, a, b) ? SetEquality::kEqual : SetEquality::kDifferent;
  }
  return same_element_nodes(a, b) ? SetEquality::kEqual : SetEquality::kUnknown;
}

}  // namespace dravo::model
