#pragma once

// NameResolver: the last step of both problem readers. Their grammars leave
// every type written by name as a placeholder type and every name in an
// expression as an unresolved symbol; the resolver binds them all and returns
// a new problem. It works in two passes, each building a new problem through
// the model factory:
//
// 1. The type pass binds the types of declarations and the base types of user
//    types, and rebuilds fluents, constants, actions and objects with them
//    (name_resolver.cpp, declaration_resolution.cpp).
// 2. The expression pass turns constant initialisations into function values
//    (constant_initialisation.cpp), binds the names inside every statement,
//    action body, cost and metric (expression_resolution.cpp, with the
//    rewriter of name_resolver_substituter.hpp), checks that every statement
//    is Boolean or void and derives the label orderings.
//
// User types are shared by the parsed problem and both results: the passes
// update their members in place. A resolver keeps no state between calls.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/env_object.hpp"
#include "parsers/scope_changes.hpp"

namespace dravo {

struct Node;

namespace model {
class ActionImpl;
class ConstantImpl;
class ExpressionFactory;
class FluentImpl;
class InstanceImpl;
class ParameterImpl;
class ProblemInstanceImpl;
class TypeBase;
class UserTypeImpl;
struct MinimizeActionCost;
}  // namespace model

namespace resolution {

// Type name -> type: user types by name, "set(T)" -> the set type over T, and
// "object" -> the root type.
using TypeTable = std::unordered_map<std::string, std::shared_ptr<model::TypeBase>>;
using TypeScopeChanges = ScopeChanges<std::string, std::shared_ptr<model::TypeBase>>;
// Argument-less unresolved symbol of a name -> what the name stands for.
using SubstitutionMap = std::unordered_map<Node*, Node*>;
using SubstitutionScopeChanges = ScopeChanges<Node*, Node*>;
// Names of the user types enclosing a scope, outermost first.
using ScopePath = std::vector<std::string>;
using CostTable = std::unordered_map<std::shared_ptr<model::ActionImpl>, Node*>;
using ConstantReplacements =
    std::unordered_map<std::shared_ptr<model::ConstantImpl>, std::shared_ptr<model::ConstantImpl>>;

}  // namespace resolution

class NameResolver : private EnvObject {
 public:
  explicit NameResolver(Environment& env);
  ~NameResolver() override;

  // The resolved problem: resolve_expressions(resolve_types(problem)).
  std::shared_ptr<model::ProblemInstanceImpl> operator()(
      std::shared_ptr<model::ProblemInstanceImpl> problem) const;

  // ---- Type pass --------------------------------------------------------------
  std::shared_ptr<model::ProblemInstanceImpl> resolve_types(
      std::shared_ptr<model::ProblemInstanceImpl> problem) const;
  // Inside one user type's scope; restores the table and the path on return.
  // With cost tables, the cost that `parsed_costs` gives an action of the
  // type goes to its rebuilt action in `new_costs`.
  void resolve_types(std::shared_ptr<model::UserTypeImpl> type, resolution::TypeTable& table,
                     resolution::ScopePath& path,
                     const resolution::CostTable* parsed_costs = nullptr,
                     resolution::CostTable* new_costs = nullptr) const;

  std::shared_ptr<model::FluentImpl> resolve_fluent(std::shared_ptr<model::FluentImpl> fluent,
                                                    const resolution::TypeTable& table,
                                                    const resolution::ScopePath& path) const;
  std::shared_ptr<model::ConstantImpl> resolve_constant(
      std::shared_ptr<model::ConstantImpl> constant, const resolution::TypeTable& table,
      const resolution::ScopePath& path) const;
  std::shared_ptr<model::ActionImpl> resolve_action(std::shared_ptr<model::ActionImpl> action,
                                                    const resolution::TypeTable& table,
                                                    const resolution::ScopePath& path) const;
  std::shared_ptr<model::InstanceImpl> resolve_instance(
      std::shared_ptr<model::InstanceImpl> instance, const resolution::TypeTable& table) const;

  // ---- Expression pass --------------------------------------------------------
  std::shared_ptr<model::ProblemInstanceImpl> resolve_expressions(
      std::shared_ptr<model::ProblemInstanceImpl> problem) const;
  void resolve_expressions(std::shared_ptr<model::UserTypeImpl> type,
                           resolution::SubstitutionMap& map, resolution::TypeTable& table,
                           std::shared_ptr<model::MinimizeActionCost> cost_metric,
                           resolution::CostTable& new_costs) const;
  std::shared_ptr<model::ActionImpl> resolve_expressions(
      std::shared_ptr<model::ActionImpl> action, resolution::SubstitutionMap& map,
      resolution::TypeTable& table, std::shared_ptr<model::MinimizeActionCost> cost_metric,
      resolution::CostTable& new_costs) const;

  // Stores the initialised constant of every constant of `type` and of the
  // types nested in it.
  void resolve_constants(std::shared_ptr<model::UserTypeImpl> type,
                         const resolution::ConstantReplacements& replacements) const;
  // Makes the constants of `type` and of the types nested in it visible by
  // their plain names.
  void add_constant_subs(std::shared_ptr<model::UserTypeImpl> type,
                         resolution::SubstitutionMap& map) const;

 private:
  struct InitialisationScan;

  // The first steps of the expression pass: consumes the constant
  // initialisations, rebuilds the initialised constants, and sorts the other
  // statements into ordinary and ordering statements.
  void scan_initialisations(const model::ProblemInstanceImpl& problem, resolution::TypeTable& table,
                            InitialisationScan& scan) const;
  void bind_inheritance(const std::shared_ptr<model::UserTypeImpl>& type,
                        const resolution::TypeTable& table) const;
  // The statement rewritten and checked to be Boolean or void.
  void check_statement(Node* statement) const;

  std::shared_ptr<model::TypeBase> boolean_type_;
};

// The resolved type of one declaration: the value type of a fluent or
// constant, the type of a parameter, the user type of an object.
template <typename T>
std::shared_ptr<model::TypeBase> resolve_type(const T& object, const resolution::TypeTable& table);

// Enters a name into the type table inside a nested scope.
void add_type(resolution::TypeTable& table,
              std::unordered_map<std::string, std::shared_ptr<model::TypeBase>>& saved,
              std::vector<std::string>& added, const std::string& name,
              std::shared_ptr<model::TypeBase> type);

// Enters a name into the substitution map inside a nested scope.
void add_subs(resolution::SubstitutionMap& map, std::unordered_map<Node*, Node*>& saved,
              std::vector<Node*>& added, Node* key, Node* value);

// A statement decoded as a constant initialisation (c(args) := v, i.c := v,
// also under [start] or [0]); `constant` is empty for any other statement.
struct ConstantAssign {
  std::shared_ptr<model::ConstantImpl> constant;
  std::vector<Node*> arguments;
  Node* value = nullptr;
  std::shared_ptr<model::InstanceImpl> instance;
};

ConstantAssign get_constant_assign(model::ExpressionFactory& factory, Node* statement);

}  // namespace dravo
