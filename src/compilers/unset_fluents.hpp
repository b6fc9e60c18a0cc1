#pragma once

// A problem whose own statements (its goal, a timed condition, a timed
// effect) read a state variable that never gets a value cannot be planned:
// every planner refuses it before it searches, with one message. Each planner
// knows which references have a value; these two say which references count
// and what the refusal reads.

#include "expressions/node.hpp"

namespace dravo {

namespace model {
class ExpressionFactory;
}  // namespace model

// Whether `reference` is a fluent reference whose arguments are all constants
// or objects: one state variable. A reference with a fluent among its
// arguments is resolved when evaluated, so only what it resolves to counts.
bool is_ground_fluent_reference(model::ExpressionFactory& factory, Node* reference);

// InternalError "Found a fluent without an initial value: " and the reference.
[[noreturn]] void refuse_fluent_without_initial_value(Node* reference);

// Refuses, as above, the first of `references` that is one state variable
// and that `has_value(reference)` says the initial state leaves unset.
template <typename References, typename HasValue>
void refuse_unset_references(model::ExpressionFactory& factory, const References& references,
                             const HasValue& has_value) {
  for (Node* reference : references) {
    if (is_ground_fluent_reference(factory, reference) && !has_value(reference))
      refuse_fluent_without_initial_value(reference);
  }
}

}  // namespace dravo
