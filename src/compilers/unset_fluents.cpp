/*
 * Decides whether a reference is one state variable, meaning a fluent reference whose every
 * argument is a constant or an object, and raises the refusal for one that has no initial value.
 * The header's template checks each reference with the first and refuses with the second.
 */
#include "compilers/unset_fluents.hpp"

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"

namespace dravo {

bool is_ground_fluent_reference(model::ExpressionFactory& factory, Node* reference) {
  if (!factory.is_fluent_reference(reference)) return false;
  for (std::uint64_t i = 0; i < reference->n; ++i) {
    Node* argument = reference->children[i];
    if (!factory.is_constant(argument) && !factory.is_instance_reference(argument)) return false;
  }
  return true;
}

void refuse_fluent_without_initial_value(Node* reference) {
  throw InternalError("Found a fluent without an initial value: ") << print_expression(reference);
}

}  // namespace dravo
