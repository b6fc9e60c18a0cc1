// Construction, leaves, references, connectives, comparisons and equality.

#include "model/type_checker.hpp"

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_walker_impl.hpp"
#include "expressions/print_expression.hpp"
#include "model/function_declaration.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

// Explicitly instantiates the walker for types here, matching the extern template declaration in
// the header, so other translation units do not instantiate it.
template class ExpressionWalker<std::shared_ptr<TypeBase>>;

using TypePtr = ExpressionTypeChecker::TypePtr;

// The interval and void types are made once per checker, so pointer comparison identifies them
// only against this checker's own instances.
ExpressionTypeChecker::ExpressionTypeChecker(Environment& env)
    : ExpressionWalker(env),
      interval_type(std::make_shared<IntervalType>()),
      void_type(std::make_shared<VoidType>()) {}

ExpressionTypeChecker::~ExpressionTypeChecker() = default;

const TypePtr& ExpressionTypeChecker::child_type(Node* e, std::uint64_t i) const {
  // A node with fewer children than a rule reads is an internal error, not a type error; i counts
  // from zero.
  if (i >= e->n) {
    throw InternalError("Missing operand ") << i << " in expression " << print_expression(e);
  }
  return memoized_value(e->children[i]);
}

TypePtr ExpressionTypeChecker::boolean_type() const {
  return env_.model_factory->make_boolean_type();
}

TypePtr ExpressionTypeChecker::unbounded_rational_type() const {
  return env_.model_factory->make_rational_type();
}

// ---- Leaves -------------------------------------------------------------------

TypePtr ExpressionTypeChecker::walk_true(Node*) const {
  return boolean_type();
}
TypePtr ExpressionTypeChecker::walk_false(Node*) const {
  return boolean_type();
}
TypePtr ExpressionTypeChecker::walk_action_status_is(Node*) const {
  return boolean_type();
}

// A number's type holds exactly that number.
TypePtr ExpressionTypeChecker::walk_integer_constant(Node* e) const {
  // Example: 5 gets integer [5, 5], so x + 5 with x in [0, 10] comes out of the arithmetic rules
  // as [5, 15].
  const integer& value = factory().get_integer_constant(e);
  return env_.model_factory->make_integer_type(value, value);
}
TypePtr ExpressionTypeChecker::walk_rational_constant(Node* e) const {
  const rational& value = factory().get_rational_constant(e);
  return env_.model_factory->make_rational_type(value, value);
}

// Time points and durations.
TypePtr ExpressionTypeChecker::walk_start(Node*) const {
  // Time values carry no bounds: each gets the factory's rational type open on both sides.
  return unbounded_rational_type();
}
TypePtr ExpressionTypeChecker::walk_end(Node*) const {
  return unbounded_rational_type();
}
TypePtr ExpressionTypeChecker::walk_duration(Node*) const {
  return unbounded_rational_type();
}
TypePtr ExpressionTypeChecker::walk_time(Node*) const {
  return unbounded_rational_type();
}
TypePtr ExpressionTypeChecker::walk_label_reference(Node*) const {
  return unbounded_rational_type();
}

TypePtr ExpressionTypeChecker::walk_parameter_reference(Node* e) const {
  return factory().get_parameter_from_reference(e)->type();
}
TypePtr ExpressionTypeChecker::walk_instance_reference(Node* e) const {
  return factory().get_instance_from_reference(e)->type();
}

TypePtr ExpressionTypeChecker::walk_unresolved_symbol(Node* e) const {
  // A '*' symbol gets its own message, and every other unresolved symbol is also an internal
  // error, never a type error.
  if (factory().get_name_from_unresolved_symbol(e) == "*") {
    throw InternalError("Symbol '*' used in a not allowed position");
  }
  throw InternalError("Not implemented 'unresolved_symbol': ") << print_expression(e);
}

// ---- Fluent and constant applications -------------------------------------------

// The arguments must match the parameters in number and, one by one, in type.
TypePtr ExpressionTypeChecker::reference(Node* e, const FunctionDeclaration& declaration,
                                         const char* kind) const {
  const Parameters& parameters = declaration.parameters();
  // Arity is checked before the loop, so an argument that is missing is reported as a type error
  // instead of reaching child_type's internal error.
  if (e->n != parameters.size()) {
    throw TypeCheckingError("Found a ") << kind << " reference having wrong number of parameters";
  }
  for (std::uint64_t i = 0; i < e->n; ++i) {
    const TypePtr expected = parameters[i]->type();
    const TypePtr& given = child_type(e, i);
    // With equality false, arguments whose bounds are disjoint from the parameter's are rejected,
    // as for an assignment target; the message numbers parameters from one.
    if (!compatible_operands(expected, given, false)) {
      throw TypeCheckingError("Found a ")
          << kind << " reference having non-compatible children: " << print_expression(e)
          << " type of parameter " << i + 1 << " is " << given << " while it should be "
          << expected;
    }
  }
  // The result is the declared type of the fluent or constant, whatever the bounds of its
  // arguments.
  return declaration.type();
}

TypePtr ExpressionTypeChecker::walk_fluent_reference(Node* e) const {
  return reference(e, *factory().get_fluent_from_reference(e), "fluent");
}
TypePtr ExpressionTypeChecker::walk_constant_reference(Node* e) const {
  return reference(e, *factory().get_constant_from_reference(e), "constant");
}

// ---- Connectives, comparisons, equality --------------------------------------------

TypePtr ExpressionTypeChecker::boolean_connective(Node* e, const char* message) const {
  // With no operands the loop checks nothing, and the node is still Boolean.
  for (std::uint64_t i = 0; i < e->n; ++i) {
    if (!child_type(e, i)->is_boolean()) throw TypeCheckingError(message) << print_expression(e);
  }
  return boolean_type();
}

TypePtr ExpressionTypeChecker::walk_and(Node* e) const {
  return boolean_connective(e, "Found an and having a non-boolean operand: ");
}
TypePtr ExpressionTypeChecker::walk_or(Node* e) const {
  return boolean_connective(e, "Found an or having a non-boolean operand: ");
}
TypePtr ExpressionTypeChecker::walk_not(Node* e) const {
  // Only child 0 is read; a not with no operand is reported by child_type as an internal error.
  if (!child_type(e, 0)->is_boolean()) {
    throw TypeCheckingError("Found a not having a non-boolean operand: ") << print_expression(e);
  }
  return boolean_type();
}
TypePtr ExpressionTypeChecker::walk_imply(Node* e) const {
  return boolean_connective(e, "Found an imply having a non-boolean operand: ");
}
TypePtr ExpressionTypeChecker::walk_iff(Node* e) const {
  return boolean_connective(e, "Found an iff having a non-boolean operand: ");
}

namespace {

bool is_numeric(const TypePtr& type) {
  return type->is_integer() || type->is_rational();
}

}  // namespace

// Integers and rationals may be compared with each other; bounds play no part.
TypePtr ExpressionTypeChecker::comparison(Node* e, const char* message) const {
  // Example: x < 20 with x integer [0, 10] is accepted and typed Boolean even though it always
  // holds, because bounds are not consulted.
  if (!is_numeric(child_type(e, 0)) || !is_numeric(child_type(e, 1))) {
    throw TypeCheckingError(message) << print_expression(e);
  }
  return boolean_type();
}

TypePtr ExpressionTypeChecker::walk_lt(Node* e) const {
  return comparison(e, "Found a '<' having a non-numeric operand: ");
}
TypePtr ExpressionTypeChecker::walk_le(Node* e) const {
  return comparison(e, "Found a '<=' having a non-numeric operand: ");
}
TypePtr ExpressionTypeChecker::walk_gt(Node* e) const {
  return comparison(e, "Found a '>' having a non-numeric operand: ");
}
TypePtr ExpressionTypeChecker::walk_ge(Node* e) const {
  return comparison(e, "Found a '>=' having a non-numeric operand: ");
}

TypePtr ExpressionTypeChecker::walk_equals(Node* e) const {
  // Unlike the comparisons, equality goes through compatible_operands, so non-numeric operands
  // such as objects may be compared; the left side is the expected type and the right side the
  // given one.
  if (!compatible_operands(child_type(e, 0), child_type(e, 1), true)) {
    throw TypeCheckingError("Found an equality having non-compatible operands: ")
        << print_expression(e);
  }
  return boolean_type();
}

}  // namespace dravo::model
