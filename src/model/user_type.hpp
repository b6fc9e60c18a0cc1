#pragma once

// A user-defined type: a named type that is at the same time a scope of nested
// declarations and may have base types. The placeholder UnresolvedType stands
// for a type name that a reader saw before its declaration.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "model/builtin_types.hpp"
#include "model/type_scope.hpp"

namespace dravo::model {

class ModelFactory;

class UserTypeImpl : public TypeScope, public TypeBase {
 public:
  UserTypeImpl(Environment& env, const std::string& name, bool unresolved);
  ~UserTypeImpl() override;

  const std::unordered_set<std::shared_ptr<TypeBase>>& base_types() const { return bases; }
  void add_base_type(const std::shared_ptr<TypeBase>& base) { bases.insert(base); }
  // Replaces old_base by new_base when old_base is a direct base.
  void resolve_base_type(const std::shared_ptr<TypeBase>& old_base,
                         const std::shared_ptr<TypeBase>& new_base);

  // Whether `type` is a direct base, or with `recursive` a base of bases. A
  // type is not derived from itself unless the bases form a cycle through it;
  // cycles end the walk.
  bool is_derived_from(const std::shared_ptr<TypeBase>& type, bool recursive) const;

  // PDDL's (either a b ...) becomes a user type of its own that takes the
  // objects of each alternative, and of the types derived from them, as its
  // values; every other user type takes only objects of that very type. The
  // reader marks the type when it makes it and adds the alternatives once
  // they are declared. Alternatives are held weakly, as they usually hold the
  // either type among their bases.
  void mark_either() { either = true; }
  bool is_either() const { return either; }
  void add_alternative(const std::shared_ptr<UserTypeImpl>& alternative);
  // The alternatives still alive, in the order they were added.
  std::vector<std::shared_ptr<UserTypeImpl>> alternatives() const;

  // Store a resolved declaration under its name, replacing what was there.
  void resolve_action(const std::shared_ptr<ActionImpl>& action);
  void resolve_user_type(const std::shared_ptr<UserTypeImpl>& type);
  void resolve_fluent(const std::shared_ptr<FluentImpl>& fluent);
  void resolve_constant(const std::shared_ptr<ConstantImpl>& constant);

  bool has_forall() const;
  bool has_continuous_change() const;

  void set_shared() { shared = true; }

  const std::string& reference_name() const override { return name; }
  bool is_finite_domain() const override { return true; }

 private:
  std::weak_ptr<ModelFactory> factory;
  bool shared = false;

 public:
  const std::string name;

 private:
  std::unordered_set<std::shared_ptr<TypeBase>> bases;  // by identity, held strongly
  bool either = false;
  std::vector<std::weak_ptr<UserTypeImpl>> either_alternatives;
};

class UnresolvedType : public UserTypeImpl {
 public:
  UnresolvedType(Environment& env, const std::string& name);

  const std::string& reference_name() const override { return unresolved_name; }

 private:
  std::string unresolved_name;  // "unresolved<" name ">"
};

// The declaration text: "type T < B with {...};" and the values of its constants.
std::ostream& operator<<(std::ostream& out, const std::shared_ptr<UserTypeImpl>& type);

template <typename T>
requires(std::is_base_of_v<UserTypeImpl, T> && !std::is_same_v<UserTypeImpl, T>) std::ostream&
operator<<(std::ostream& out, const std::shared_ptr<T>& type) {
  return out << std::shared_ptr<UserTypeImpl>(type);
}

// Registry functors: at most one live user type per name.
struct UserTypeHash {
  std::size_t operator()(const UserTypeImpl* type) const;
};

struct UserTypeEquality {
  bool operator()(const UserTypeImpl* a, const UserTypeImpl* b) const;
};

}  // namespace dravo::model
