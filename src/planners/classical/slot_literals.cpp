/*
 * Turns ground conditions into lists of (slot, value) tests and effects into single slot writes,
 * finding slots through the fluent index. Each function returns false as soon as a part does not
 * fit that form, so the caller can use the evaluator for the whole condition or effect.
 */
#include "planners/classical/slot_literals.hpp"

#include <utility>

#include "compilers/effect.hpp"
#include "expressions/conjuncts.hpp"
#include "expressions/expression_factory.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"

namespace dravo {

namespace {

// The slot of a reference whose arguments are all objects or Boolean
// constants (so no argument can fall outside its parameter's type), when the
// index has one.
bool plain_slot(model::ExpressionFactory& f, const FluentIndex& index, Node* e,
                unsigned long& slot) {
  // Only object and Boolean-constant arguments are accepted. An integer argument could lie outside
  // its parameter's type and name no slot.
  if (!f.is_fluent_reference(e)) return false;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    Node* argument = e->children[i];
    if (!f.is_instance_reference(argument) && !f.is_boolean_constant(argument)) return false;
  }
  auto found = index.find(e);
  if (found == index.end()) return false;
  slot = found->second;
  return true;
}

bool is_boolean_fluent(model::ExpressionFactory& f, Node* reference) {
  return f.get_fluent_from_reference(reference)->type()->is_boolean();
}

// Adds the test of one literal; false when it is not one.
bool as_slot_test(model::ExpressionFactory& f, const FluentIndex& index, Node* condition,
                  std::vector<SlotTest>& tests) {
  unsigned long slot = 0;
  // A constant true needs no test. A constant false is reported as not fitting, so it goes to the
  // evaluator.
  if (f.is_boolean_constant(condition)) return f.get_boolean_constant(condition);
  if (plain_slot(f, index, condition, slot) && is_boolean_fluent(f, condition)) {
    tests.push_back({slot, f.make_boolean_constant(true)});
    return true;
  }
  if (f.is_not(condition) && plain_slot(f, index, condition->children[0], slot) &&
      is_boolean_fluent(f, condition->children[0])) {
    tests.push_back({slot, f.make_boolean_constant(false)});
    return true;
  }
  if (f.is_equals(condition)) {
    Node* left = condition->children[0];
    Node* right = condition->children[1];
    // Equality is accepted either way round. "obj = g(x)" and "g(x) = obj" both become a test that
    // g(x)'s slot holds obj.
    if (f.is_instance_reference(left)) std::swap(left, right);
    if (f.is_instance_reference(right) && plain_slot(f, index, left, slot)) {
      tests.push_back({slot, right});
      return true;
    }
  }
  return false;
}

}  // namespace

bool as_slot_tests(model::ExpressionFactory& f, const FluentIndex& index, Node* condition,
                   std::vector<SlotTest>& tests) {
  // Every conjunct goes through as_slot_test, which appends its test.
  return for_each_conjunct(f, condition, [&](Node* e) { return as_slot_test(f, index, e, tests); });
}

bool as_slot_write(model::ExpressionFactory& f, const FluentIndex& index, Node* reference,
                   const Effect& effect, SlotWrite& write) {
  Node* value = effect.value;
  // The value must be a single node. Arithmetic and fluent values are rejected. The value is not
  // checked against the fluent's type here.
  if (!f.is_boolean_constant(value) && !f.is_instance_reference(value)) return false;
  // Sets write.slot as it goes.
  if (!plain_slot(f, index, reference, write.slot)) return false;
  write.value = value;
  return true;
}

}  // namespace dravo
