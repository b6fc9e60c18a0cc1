/*
 * Rewrites expressions for the usertype fluents compiler by overriding three walks of
 * ExpressionIdentity. walk_fluent_reference rebuilds every fluent reference, swapping in the
 * replacement fluent where the argument-free reference has an entry in substitutions. walk_assign
 * and walk_equals turn an assignment of an object, or a comparison with an object, into a
 * conjunction built by enumerate.
 */
#include "compilers/usertype_fluents_substituter.hpp"

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/type_acceptance.hpp"

namespace dravo::model {

bool UserTypeFluentsSubstituter::is_replaced(Node* reference) const {
  ExpressionFactory& factory = env_.expression_factory;
  if (!factory.is_fluent_reference(reference)) return false;
  auto fluent = factory.get_fluent_from_reference(reference);
  // Replacement is decided by the fluent alone, whatever its arguments, through the same
  // argument-free key that the compiler stored.
  return substitutions.count(factory.make_fluent_reference(fluent, {})) != 0;
}

Node* UserTypeFluentsSubstituter::walk_fluent_reference(Node* e) const {
  ExpressionFactory& factory = env_.expression_factory;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    Node* argument = e->children[i];
    // This check applies to every fluent reference, replaced or not. A fluent argument such as
    // pos(pos(r1)) is refused.
    if (!factory.is_constant_reference(argument) && !factory.is_instance_reference(argument) &&
        !factory.is_constant(argument)) {
      throw InternalError("The UserTypeFluentsSubstituter works only with ")
          << "fluents with constant parameters!";
    }
  }
  auto fluent = factory.get_fluent_from_reference(e);
  auto found = substitutions.find(factory.make_fluent_reference(fluent, {}));
  if (found != substitutions.end()) fluent = factory.get_fluent_from_reference(found->second);
  // The arguments are the walked children, so a bare reference to a replaced fluent gets no ut
  // argument here.
  return factory.make_fluent_reference(fluent, children_values(e));
}

Node* UserTypeFluentsSubstituter::enumerate(Node* original, Node* walked, Node* object,
                                            bool assignment) const {
  ExpressionFactory& factory = env_.expression_factory;
  auto fluent = factory.get_fluent_from_reference(walked);
  // The walked fluent is the Boolean replacement, so the value type is read from the unwalked
  // reference.
  auto value_type = factory.get_fluent_from_reference(original)->type();
  std::vector<Node*> arguments(walked->children, walked->children + walked->n);
  std::vector<Node*> parts;
  for (const auto& candidate : objects_of_type(objects, value_type)) {
    Node* value = factory.make_instance_reference(candidate);
    arguments.push_back(value);
    Node* target = factory.make_fluent_reference(fluent, arguments);
    // An equality holds only for the candidate whose reference node is the given object node. For
    // example, pos(r1) := l2 over l1, l2 and l3 gives false, true, false.
    Node* truth = factory.make_boolean_constant(value == object);
    parts.push_back(assignment ? factory.make_assign(target, truth)
                               : factory.make_equals(target, truth));
    // The candidate is removed again so that the next candidate extends the same base arguments.
    arguments.pop_back();
  }
  return factory.make_and(parts);
}

Node* UserTypeFluentsSubstituter::walk_assign(Node* e) const {
  ExpressionFactory& factory = env_.expression_factory;
  Node* target = e->children[0];
  // An assignment to any other target goes through the default walk.
  if (!is_replaced(target)) return ExpressionIdentity::walk_assign(e);
  // The right side is tested before it is walked and must be an object reference. Assigning
  // another fluent is refused.
  if (!factory.is_instance_reference(e->children[1])) {
    throw InternalError("The UserTypeFluentsSubstituter supports only constant value as ")
        << "right-value assignment!";
  }
  return enumerate(target, child_value(e, 0), child_value(e, 1), true);
}

Node* UserTypeFluentsSubstituter::walk_equals(Node* e) const {
  ExpressionFactory& factory = env_.expression_factory;
  Node* x = e->children[0];
  Node* y = e->children[1];
  if (is_replaced(x) && factory.is_instance_reference(y)) {
    return enumerate(x, child_value(e, 0), child_value(e, 1), false);
  }
  // The mirrored comparison, object == fluent, gives the same conjunction.
  if (is_replaced(y) && factory.is_instance_reference(x)) {
    return enumerate(y, child_value(e, 1), child_value(e, 0), false);
  }
  // Other comparisons, such as two replaced fluents compared with each other, are walked as usual.
  // The compiler's check then refuses the bare references this leaves behind.
  return ExpressionIdentity::walk_equals(e);
}

}  // namespace dravo::model
