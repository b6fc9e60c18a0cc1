/*
 * Implements the resolver's rewriting of scoped names and universal quantifiers. Both walkers read
 * their children through the base walker's child values, so for a.b.c the inner a.b is already a
 * scoping whose right side is a reference. walk_dot takes the type of that value, finds the member
 * by name among the type's fluents, then its constants, and rebuilds the scoping around a new
 * reference. walk_forall gives each quantified variable a parameter, binding placeholder types
 * through the type table, and rewrites the body with a plain substituter that maps each variable
 * name to its reference.
 */
#include "parsers/name_resolver_substituter.hpp"

#include <memory>

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"

namespace dravo {

namespace {

// The type of the value a scoped name's left side stands for.
std::shared_ptr<model::TypeBase> scope_type(model::ExpressionFactory& ef, Node* left,
                                            Node* scoping) {
  // Checked in this order; any other left side, such as a number or a call, is rejected.
  if (ef.is_fluent_reference(left)) return ef.get_fluent_from_reference(left)->type();
  if (ef.is_constant_reference(left)) return ef.get_constant_from_reference(left)->type();
  if (ef.is_instance_reference(left)) return ef.get_instance_from_reference(left)->type();
  if (ef.is_parameter_reference(left)) return ef.get_parameter_from_reference(left)->type();
  throw InvalidParameterError("Invalid expression: ")
      << print_expression(scoping) << ". Invalid left-hand side of scoping";
}

// The right side may still be an unresolved symbol, or already a reference when the substitution
// map bound the same name elsewhere. Only its name is kept, because the member is looked up again
// in the left side's type.
std::string member_name(model::ExpressionFactory& ef, Node* right, Node* scoping) {
  if (ef.is_unresolved_symbol(right)) return ef.get_name_from_unresolved_symbol(right);
  if (ef.is_fluent_reference(right)) return ef.get_fluent_from_reference(right)->name();
  if (ef.is_constant_reference(right)) return ef.get_constant_from_reference(right)->name();
  throw InvalidParameterError("Invalid expression: ")
      << print_expression(scoping) << ". Invalid right-hand side of scoping";
}

// One empty node map, built on first use and living to the end of the program, serves every walker
// as the base substituter's node map.
const model::ExpressionSubstituter::NodeMap& no_nodes() {
  static const model::ExpressionSubstituter::NodeMap empty;
  return empty;
}

}  // namespace

NameResolverExpressionSubstituter::NameResolverExpressionSubstituter(
    Environment& env, const resolution::SubstitutionMap& symbols,
    const resolution::TypeTable& types, bool lenient)
    : ExpressionSubstituter(env, Borrowed{}, no_nodes(), symbols),
      types_(types),
      lenient_(lenient) {}

Node* NameResolverExpressionSubstituter::walk_dot(Node* expression) const {
  auto& ef = factory();
  Node* left = child_value(expression, 0);
  Node* right = child_value(expression, 1);

  // For a.b.c the left side is the rewritten scoping a.b, and the value whose type holds c is its
  // right child b; for a.c it is a itself.
  Node* scope = ef.is_scoping(left) ? left->children[1] : left;
  if (ef.is_unresolved_symbol(scope)) {
    // The scoping is rebuilt from the rewritten children and left unresolved for the strict walker
    // of the later name binding.
    if (lenient_) return ef.make_scoping(left, right);
    throw UnresolvedSymbolError(ef.get_name_from_unresolved_symbol(scope))
        << " in expression " << print_expression(expression);
  }
  auto type = scope_type(ef, scope, expression);
  std::string member = member_name(ef, right, expression);
  // Only a user type declares members, so a scope of a built-in or set type has nothing to look
  // up.
  if (!type->is_user_defined()) {
    throw InvalidParameterError("Invalid expression: ")
        << print_expression(expression) << ". Invalid type of left-hand side";
  }

  // The cast is sound because the check just above rejected every type that is not user defined.
  const auto& user_type = static_cast<const model::UserTypeImpl&>(*type);
  // The right side's children become the reference's arguments: i.c(x, y) gives a reference to c
  // with arguments x and y.
  std::vector<Node*> arguments(right->children, right->children + right->n);
  Node* reference = nullptr;
  // Fluents are searched first, so a name declared both as a fluent and a constant of the type
  // resolves to the fluent.
  if (auto fluent = user_type.fluents.find(member); fluent != user_type.fluents.end()) {
    reference = ef.make_fluent_reference(fluent->second, arguments);
  } else if (auto constant = user_type.constants.find(member);
             constant != user_type.constants.end()) {
    reference = ef.make_constant_reference(constant->second, arguments);
  } else {
    throw UnresolvedSymbolError(member) << " in expression " << print_expression(expression);
  }
  return ef.make_scoping(left, reference);
}

Node* NameResolverExpressionSubstituter::walk_forall(Node* expression) const {
  auto& ef = factory();
  model::Parameters parameters;
  ExpressionSubstituter::NodeMap variables;
  for (const auto& parameter : ef.get_parameters_from_forall(expression)) {
    auto bound = parameter;
    auto type = parameter->type();
    // A type the grammar wrote by name is a placeholder user type carrying that name; an unknown
    // name is an error here, not left for later.
    if (type->is_unresolved()) {
      const auto& name = static_cast<const model::UserTypeImpl&>(*type).name;
      auto found = types_.find(name);
      if (found == types_.end()) throw UnresolvedSymbolError(name) << ": type unknown";
      bound = std::make_shared<model::ParameterImpl>(parameter->name(), found->second);
    }
    // Variables of built-in types are bound too: every use of a variable is
    // to end up as a reference to it.
    variables[ef.make_unresolved_symbol(parameter->name(), {})] =
        ef.make_parameter_reference(bound);
    parameters.push_back(bound);
  }

  // This substituter knows only the quantified variables, so no other name in the body is rebound
  // by it.
  model::ExpressionSubstituter bind(env_, variables, {});
  std::vector<Node*> body;
  body.reserve(expression->n);
  for (Node* statement : children_values(expression)) body.push_back(bind(statement));
  return ef.make_forall(parameters, body);
}

}  // namespace dravo
