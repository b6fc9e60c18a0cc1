/*
 * Implements a declaration scope: names are checked against the four name-keyed maps before
 * insertion, set types are keyed by their user-type element, and the whole-tree predicates walk
 * this scope's own maps and then recurse into each nested user type, which is a scope too.
 * Printing writes the maps section by section, and a nested user type's printing calls write_scope
 * again for its own body.
 */
#include "model/type_scope.hpp"

#include <ostream>

#include "core/errors.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/parameter.hpp"
#include "model/set.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

TypeScope::TypeScope(Environment& env) : EnvObject(env) {}

TypeScope::~TypeScope() = default;

bool TypeScope::has_set_type(const std::shared_ptr<UserTypeImpl>& type) const {
  return set_types.count(type) != 0;
}

bool TypeScope::has_name(const std::string& name) const {
  return has_action(name) || has_user_type(name) || has_fluent(name) || has_constant(name);
}

// Calls the virtual has_name, so a derived scope that overrides it also refuses its extra names;
// the same name in a different map is still a clash.
void TypeScope::check_free_name(const std::string& name) const {
  if (has_name(name)) throw RedefinitionError("Name '" + name + "' already defined in this scope");
}

// A new problem's declarations mostly come from another scope's maps, in
// name order: each is tried at the end of its map first.
void TypeScope::add_action(const std::shared_ptr<ActionImpl>& action) {
  check_free_name(action->name());
  actions.emplace_hint(actions.end(), action->name(), action);
}

// Unlike actions and fluents this inserts without a hint, so any name order costs the same.
void TypeScope::add_user_type(const std::shared_ptr<UserTypeImpl>& type) {
  check_free_name(type->name);
  user_types.emplace(type->name, type);
}

void TypeScope::add_fluent(const std::shared_ptr<FluentImpl>& fluent) {
  check_free_name(fluent->name());
  fluents.emplace_hint(fluents.end(), fluent->name(), fluent);
}

void TypeScope::add_constant(const std::shared_ptr<ConstantImpl>& constant) {
  check_free_name(constant->name());
  constants.emplace(constant->name(), constant);
}

// The key is the element cast to a user type; a second set type over the same element throws
// instead of replacing the first.
void TypeScope::add_set_type(const std::shared_ptr<SetTypeBase>& set_type) {
  auto element = std::dynamic_pointer_cast<UserTypeImpl>(set_type->type());
  if (has_set_type(element)) {
    throw RedefinitionError("Set type '" + set_type->reference_name() +
                            "' already defined in this scope");
  }
  set_types.emplace(element, set_type);
}

bool TypeScope::has_temporal_uncertainty() const {
  // Each loop returns on the first hit, and the user-type loop calls the same method on the nested
  // scope, so a deep type is reached through its enclosing types.
  for (const auto& [name, action] : actions) {
    if (action->is_temporally_uncertain(false)) return true;
  }
  for (const auto& [name, type] : user_types) {
    if (type->has_temporal_uncertainty()) return true;
  }
  return false;
}

bool TypeScope::has_intermediate_effects() const {
  for (const auto& [name, action] : actions) {
    if (action->has_intermediate_effects()) return true;
  }
  for (const auto& [name, type] : user_types) {
    if (type->has_intermediate_effects()) return true;
  }
  return false;
}

bool TypeScope::has_processes() const {
  for (const auto& [name, action] : actions) {
    if (action->is_process()) return true;
  }
  for (const auto& [name, type] : user_types) {
    if (type->has_processes()) return true;
  }
  return false;
}

// An empty scope counts as ground. With actions_only, parameterised fluents and constants are
// ignored, and the same flag is passed down to nested types.
bool TypeScope::is_ground(bool actions_only) const {
  for (const auto& [name, action] : actions) {
    if (action->has_parameters()) return false;
  }
  if (!actions_only) {
    for (const auto& [name, fluent] : fluents) {
      if (fluent->has_parameters()) return false;
    }
    for (const auto& [name, constant] : constants) {
      if (constant->has_parameters()) return false;
    }
  }
  for (const auto& [name, type] : user_types) {
    if (!type->is_ground(actions_only)) return false;
  }
  return true;
}

// Only fluent and constant types are looked at here; actions are not inspected for sets.
bool TypeScope::has_sets() const {
  for (const auto& [name, fluent] : fluents) {
    if (fluent->type()->is_set()) return true;
  }
  for (const auto& [name, constant] : constants) {
    if (constant->type()->is_set()) return true;
  }
  for (const auto& [name, type] : user_types) {
    if (type->has_sets()) return true;
  }
  return false;
}

namespace {

template <typename Declaration>
void write_declaration_line(std::ostream& out, const char* keyword,
                            const Declaration& declaration) {
  // The keyword carries its own trailing space, so for example a constant of type integer named k
  // prints "constant integer k;", with the parameter list between the name and the semicolon when
  // there is one.
  out << keyword << declaration.type()->reference_name() << " " << declaration.name();
  if (declaration.has_parameters()) write_parameter_list(out, declaration.parameters());
  out << ";\n";
}

}  // namespace

void write_scope(std::ostream& out, const TypeScope& scope) {
  bool first_section = true;
  // Writes the separating newline before every non-empty section but the first, so empty sections
  // leave no stray blank lines: a scope with only fluents and actions prints the fluent lines, one
  // empty line, then the action lines.
  auto begin_section = [&] {
    if (!first_section) out << "\n";
    first_section = false;
  };
  if (!scope.constants.empty()) {
    begin_section();
    for (const auto& [name, constant] : scope.constants) {
      write_declaration_line(out, "constant ", *constant);
    }
  }
  if (!scope.fluents.empty()) {
    begin_section();
    for (const auto& [name, fluent] : scope.fluents) {
      write_declaration_line(out, "fluent ", *fluent);
    }
  }
  if (!scope.user_types.empty()) {
    begin_section();
    for (const auto& [name, type] : scope.user_types) out << type << "\n";
  }
  if (!scope.actions.empty()) {
    begin_section();
    for (const auto& [name, action] : scope.actions) out << action << "\n";
  }
}

// Dereferences the pointer, so the scope must not be null.
std::ostream& operator<<(std::ostream& out, const std::shared_ptr<TypeScope>& scope) {
  write_scope(out, *scope);
  return out;
}

}  // namespace dravo::model
