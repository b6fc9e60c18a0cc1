#pragma once

// Ground conditions and effects that the best-first search can check and
// apply on the slots of a state directly, without an evaluator.
//
// Most conditions of a ground task are literals: a Boolean fluent reference,
// its negation, or the equality of an object fluent with an object; a
// conjunction of literals is a list of them. Most effects assign a Boolean
// constant or an object to a ground reference. Both then come down to
// comparing or storing one node per slot, since constants and objects are
// single nodes. What does not fit (arithmetic, disjunctions, nested or
// integer arguments, fluents without a slot, integer fluents with bounds to
// check) is left to the evaluator, which gives the same answers.

#include <vector>

#include "expressions/node.hpp"
#include "plans/search_state.hpp"

namespace dravo {

struct Effect;

namespace model {
class ExpressionFactory;
}

// Holds when the slot holds exactly `value`.
struct SlotTest {
  unsigned long slot;
  Node* value;
};

// Stores `value` in the slot.
struct SlotWrite {
  unsigned long slot;
  Node* value;
};

// Appends the tests of `condition` when it is a literal or a conjunction of
// literals over indexed references; false (with `tests` unspecified) when it
// is not.
bool as_slot_tests(model::ExpressionFactory& f, const FluentIndex& index, Node* condition,
                   std::vector<SlotTest>& tests);

inline bool all_hold(const std::vector<SlotTest>& tests, const SearchState& state) {
  for (const SlotTest& t : tests) {
    if (state.value(t.slot) != t.value) return false;
  }
  return true;
}

// The write of the effect keyed by `reference`, when it assigns an object or
// a Boolean constant to an indexed reference with object or Boolean
// arguments; false when it does not.
bool as_slot_write(model::ExpressionFactory& f, const FluentIndex& index, Node* reference,
                   const Effect& effect, SlotWrite& write);

}  // namespace dravo
