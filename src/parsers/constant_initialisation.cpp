// Constant initialisations: statements such as c := 5, c(a, *) := 0 or
// truck1.capacity := 10 give constants their values. The first step of the
// expression pass finds them, checks them and turns them into the function
// values of rebuilt constants; every other statement goes on to the binding
// of names.

#include <map>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/constant.hpp"
#include "model/function_value.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "parsers/checked_types.hpp"
#include "parsers/initialisation_scan.hpp"
#include "parsers/name_resolver_substituter.hpp"

namespace dravo {

using namespace resolution;

namespace {

// The arguments of an initialised constant reference: a trailing "*" stands
// for every remaining argument and is dropped; any other name left
// unresolved makes the statement no valid initialisation.
std::vector<Node*> initialised_arguments(model::ExpressionFactory& ef, Node* reference,
                                         Node* quoted) {
  std::vector<Node*> arguments;
  for (std::uint64_t i = 0; i < reference->n; ++i) {
    Node* argument = reference->children[i];
    if (!ef.is_unresolved_symbol(argument)) {
      arguments.push_back(argument);
      continue;
    }
    bool trailing_wildcard =
        i + 1 == reference->n && ef.get_name_from_unresolved_symbol(argument) == "*";
    if (!trailing_wildcard) {
      throw InvalidParameterError("Found an invalid initialization")
          << "of constant: " << print_expression(quoted);
    }
  }
  return arguments;
}

// An integer type accepts integers, a rational type integers and rationals;
// any other type only itself. Bounds are not compared.
bool compatible(const std::shared_ptr<model::TypeBase>& declared,
                const std::shared_ptr<model::TypeBase>& actual) {
  if (declared == actual) return true;
  if (declared->is_integer()) return actual->is_integer();
  if (declared->is_rational()) return actual->is_integer() || actual->is_rational();
  return false;
}

// The assignment a statement makes at the start (c := v, [start] c := v,
// [0] c := v), or null.
Node* initial_assignment(model::ExpressionFactory& ef, Node* statement) {
  if (ef.is_assign(statement)) return statement;
  if (ef.is_temporal_expression(statement) && ef.is_point_interval(statement->children[0]) &&
      ef.is_assign(statement->children[1])) {
    Node* instant = statement->children[0]->children[0];
    if (ef.is_start_anchor(instant) ||
        (ef.is_integer_constant(instant) && ef.get_integer_constant(instant) == 0)) {
      return statement->children[1];
    }
  }
  return nullptr;
}

}  // namespace

ConstantAssign get_constant_assign(model::ExpressionFactory& ef, Node* statement) {
  Node* assignment = initial_assignment(ef, statement);
  if (assignment == nullptr) return {};

  Node* target = assignment->children[0];
  Node* value = assignment->children[1];
  if (ef.is_constant_reference(target)) {
    return {ef.get_constant_from_reference(target), initialised_arguments(ef, target, target),
            value, nullptr};
  }
  if (ef.is_scoping(target) && ef.is_constant_reference(target->children[1])) {
    Node* owner = target->children[0];
    if (!ef.is_instance_reference(owner)) {
      throw InvalidParameterError("Found an invalid initialization")
          << "of constant: " << print_expression(statement);
    }
    Node* reference = target->children[1];
    return {ef.get_constant_from_reference(reference),
            initialised_arguments(ef, reference, reference), value,
            ef.get_instance_from_reference(owner)};
  }
  return {};
}

void NameResolver::add_constant_subs(std::shared_ptr<model::UserTypeImpl> type,
                                     SubstitutionMap& map) const {
  auto& ef = env_.expression_factory;
  for (const auto& [name, constant] : type->constants) {
    map[ef.make_unresolved_symbol(name, {})] = ef.make_constant_reference(constant, {});
  }
  for (const auto& [name, nested] : type->user_types) add_constant_subs(nested, map);
}

void NameResolver::resolve_constants(std::shared_ptr<model::UserTypeImpl> type,
                                     const ConstantReplacements& replacements) const {
  std::vector<std::shared_ptr<model::ConstantImpl>> constants;
  for (const auto& [name, constant] : type->constants) constants.push_back(constant);
  for (const auto& constant : constants) {
    auto initialised = replacements.find(constant);
    if (initialised == replacements.end()) {
      throw InternalError("Found an uninitialized constant: ") << constant->name();
    }
    // A constant that already has values was initialised by an earlier parse
    // whose problem still lives and shares this type: other values would
    // change that problem.
    if (!constant->all_values().empty() && initialised->second != constant) {
      throw RedefinitionError("Constant '") << constant->name() << "' of type '" << type->name
                                            << "' already has other values in this environment";
    }
    type->resolve_constant(initialised->second);
  }
  for (const auto& [name, nested] : type->user_types) resolve_constants(nested, replacements);
}

void NameResolver::scan_initialisations(const model::ProblemInstanceImpl& problem, TypeTable& table,
                                        InitialisationScan& scan) const {
  auto& ef = env_.expression_factory;
  SubstitutionMap symbols;
  for (const auto& [name, constant] : problem.constants) {
    symbols[ef.make_unresolved_symbol(name, {})] = ef.make_constant_reference(constant, {});
  }
  for (const auto& [name, type] : problem.user_types) {
    table[name] = type;
    add_constant_subs(type, symbols);
  }
  for (const auto& [name, instance] : problem.instances_by_name) {
    symbols[ef.make_unresolved_symbol(name, {})] = ef.make_instance_reference(instance);
  }

  const TypeTable no_types;
  NameResolverExpressionSubstituter substituter(env_, symbols, no_types, /*lenient=*/true);
  model::CheckContainsWalker has_forall(env_, FORALL);
  using Values = std::map<std::string, std::shared_ptr<model::FunctionValueImpl>>;
  std::map<std::shared_ptr<model::ConstantImpl>, Values> values;

  // Every statement is rewritten, even one that cannot be an initialisation:
  // the nodes the rewrite makes take their ids here, and the ids of every
  // later node (which order hash containers of nodes) depend on it. A
  // rewrite depends on its statement alone, so the memo is let go after
  // each one rather than grown over the whole problem.
  for (Node* statement : problem.expressions) {
    Node* rewritten = has_forall(statement) ? statement : substituter(statement);
    substituter.clear_memoization();
    ConstantAssign init = get_constant_assign(ef, rewritten);
    if (!init.constant) {
      bool ordering = ef.is_lt(statement) && ef.is_label_reference(statement->children[0]) &&
                      ef.is_label_reference(statement->children[1]);
      (ordering ? scan.orderings : scan.statements).push_back(statement);
      continue;
    }

    Node* value = simplified(env_, init.value);
    std::string owner = init.instance ? init.instance->name() : "";
    const auto& parameters = init.constant->parameters();
    if (init.arguments.size() > parameters.size()) {
      throw TypeCheckingError("Found constant assignment having ")
          << "non-compatible parameters: " << print_expression(rewritten);
    }
    for (std::size_t k = 0; k < init.arguments.size(); ++k) {
      if (!compatible(parameters[k]->type(), checked_type(env_, init.arguments[k]))) {
        throw TypeCheckingError("Found constant assignment having ")
            << "non-compatible parameters: " << print_expression(rewritten);
      }
    }
    if (!compatible(init.constant->type(), checked_type(env_, value))) {
      throw TypeCheckingError("Found an constant assign having ")
          << "non-compatible operands: " << print_expression(rewritten);
    }

    auto& function_value = values[init.constant][owner];
    if (!function_value) {
      function_value = std::make_shared<model::FunctionValueImpl>();
    } else if (!init.constant->has_parameters() ||
               function_value->has_assignments(init.arguments)) {
      throw InternalError("It is forbidden to assign a value")
          << " to a constant more than one time";
    }
    function_value->add_assignment(init.arguments, value);
  }

  for (const auto& [constant, constant_values] : values) {
    scan.replacements[constant] =
        env_.model_factory->make_constant(constant->name(), constant->type(), constant->path(),
                                          constant->parameters(), constant_values);
  }
  for (const auto& [name, type] : problem.user_types) resolve_constants(type, scan.replacements);
}

}  // namespace dravo
