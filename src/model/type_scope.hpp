#pragma once

// A scope of named declarations: user types, fluents, constants and actions,
// plus the set type registered for each user type. The problem is the
// outermost scope and every user type is a scope of its own, so scopes form a
// tree through their user types. Name-keyed maps are ordered by name, so
// iteration and printing follow name order. Other subsystems read the maps
// directly.

#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "core/env_object.hpp"

namespace dravo::model {

class ActionImpl;
class ConstantImpl;
class FluentImpl;
class SetTypeBase;
class UserTypeImpl;

class TypeScope : public virtual EnvObject {
 public:
  explicit TypeScope(Environment& env);

  bool has_action(const std::string& name) const { return actions.count(name) != 0; }
  bool has_user_type(const std::string& name) const { return user_types.count(name) != 0; }
  bool has_fluent(const std::string& name) const { return fluents.count(name) != 0; }
  bool has_constant(const std::string& name) const { return constants.count(name) != 0; }
  bool has_set_type(const std::shared_ptr<UserTypeImpl>& type) const;

  // Every add throws RedefinitionError when the name is in use (has_name).
  virtual void add_action(const std::shared_ptr<ActionImpl>& action);
  void add_user_type(const std::shared_ptr<UserTypeImpl>& type);
  void add_fluent(const std::shared_ptr<FluentImpl>& fluent);
  void add_constant(const std::shared_ptr<ConstantImpl>& constant);
  // Keyed by the element type, which must be a user type.
  void add_set_type(const std::shared_ptr<SetTypeBase>& set_type);

  // Actions, user types, fluents and constants of this scope only; a problem
  // adds its objects and labels.
  virtual bool has_name(const std::string& name) const;

  // Whole-tree predicates: own declarations first, then nested user types in
  // name order.
  bool has_temporal_uncertainty() const;
  bool has_intermediate_effects() const;
  bool has_processes() const;
  bool is_ground(bool actions_only) const;
  bool has_sets() const;

  virtual ~TypeScope();

  std::map<std::shared_ptr<UserTypeImpl>, std::shared_ptr<SetTypeBase>> set_types;
  std::map<std::string, std::shared_ptr<UserTypeImpl>> user_types;
  std::map<std::string, std::shared_ptr<FluentImpl>> fluents;
  std::map<std::string, std::shared_ptr<ConstantImpl>> constants;
  std::map<std::string, std::shared_ptr<ActionImpl>> actions;

 protected:
  void check_free_name(const std::string& name) const;
};

// The declarations: constant lines, fluent lines, user types, actions, each
// section separated from the previous one by an empty line.
std::ostream& operator<<(std::ostream& out, const std::shared_ptr<TypeScope>& scope);
void write_scope(std::ostream& out, const TypeScope& scope);

}  // namespace dravo::model
