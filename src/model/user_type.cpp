/*
 * Makes a named type that is also a scope of nested declarations, with a set of base types and,
 * for either types, a weakly held list of alternatives. A type registers with the model factory
 * through a weak handle and, once marked shared, removes itself from that factory when destroyed.
 * The resolve methods overwrite declarations by name without the free-name check that the add
 * methods make. Printing gives the type line with its bases and nested scope, followed by its
 * constant values.
 */
#include "model/user_type.hpp"

#include <ostream>
#include <vector>

#include "core/environment.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/model_factory.hpp"

namespace dravo::model {

// The flag only picks the kind passed to TypeBase; the name is stored as given.
UserTypeImpl::UserTypeImpl(Environment& env, const std::string& name, bool unresolved)
    : EnvObject(env),
      TypeScope(env),
      TypeBase(unresolved ? UNRESOLVED : USER_DEFINED),
      factory(env.model_factory->get_shared_ptr()),
      name(name) {}

UserTypeImpl::~UserTypeImpl() {
  // Types never marked shared are left out of removal, and a factory that is already gone is
  // skipped by the failed lock.
  if (!shared) return;
  if (auto owner = factory.lock()) owner->remove_user_type(this);
}

void UserTypeImpl::resolve_base_type(const std::shared_ptr<TypeBase>& old_base,
                                     const std::shared_ptr<TypeBase>& new_base) {
  // Nothing is inserted when old_base is not a direct base; if new_base is already a base, the set
  // keeps one copy.
  if (bases.erase(old_base) != 0) bases.insert(new_base);
}

bool UserTypeImpl::is_derived_from(const std::shared_ptr<TypeBase>& type, bool recursive) const {
  // Depth-first over the base graph; the visited set ends cycles such as
  // `type A < B; type B < A;`, which nothing else rules out.
  std::vector<const UserTypeImpl*> pending{this};
  std::unordered_set<const UserTypeImpl*> visited{this};
  while (!pending.empty()) {
    const UserTypeImpl* current = pending.back();
    pending.pop_back();
    for (const auto& base : current->bases) {
      // Bases match by pointer identity. With A < B and B < C, is_derived_from(C, false) on A is
      // false, and with recursive it is true through B.
      if (base == type) return true;
      if (!recursive) continue;
      // Only user-type bases are walked further; a built-in base can match but has no bases of its
      // own to follow.
      auto* user_base = dynamic_cast<const UserTypeImpl*>(base.get());
      if (user_base != nullptr && visited.insert(user_base).second) pending.push_back(user_base);
    }
  }
  return false;
}

void UserTypeImpl::add_alternative(const std::shared_ptr<UserTypeImpl>& alternative) {
  // Types are shared by name across the problems of an environment, so an
  // either type read again may meet alternatives made anew: the gone ones go.
  std::erase_if(either_alternatives, [](const auto& known) { return known.expired(); });
  // Duplicates are detected by identity, so adding the same alternative twice keeps one entry.
  for (const auto& known : either_alternatives) {
    if (known.lock() == alternative) return;
  }
  either_alternatives.push_back(alternative);
}

std::vector<std::shared_ptr<UserTypeImpl>> UserTypeImpl::alternatives() const {
  std::vector<std::shared_ptr<UserTypeImpl>> alive;
  for (const auto& alternative : either_alternatives) {
    if (auto type = alternative.lock()) alive.push_back(type);
  }
  return alive;
}

// These skip check_free_name and assign by name, so an earlier entry under that name is replaced
// rather than rejected.
void UserTypeImpl::resolve_action(const std::shared_ptr<ActionImpl>& action) {
  actions[action->name()] = action;
}

void UserTypeImpl::resolve_user_type(const std::shared_ptr<UserTypeImpl>& type) {
  user_types[type->name] = type;
}

void UserTypeImpl::resolve_fluent(const std::shared_ptr<FluentImpl>& fluent) {
  fluents[fluent->name()] = fluent;
}

void UserTypeImpl::resolve_constant(const std::shared_ptr<ConstantImpl>& constant) {
  constants[constant->name()] = constant;
}

// Only actions and nested user types are searched, recursively through the nested types.
bool UserTypeImpl::has_forall() const {
  for (const auto& [action_name, action] : actions) {
    if (action->has_forall()) return true;
  }
  for (const auto& [type_name, type] : user_types) {
    if (type->has_forall()) return true;
  }
  return false;
}

bool UserTypeImpl::has_continuous_change() const {
  for (const auto& [action_name, action] : actions) {
    if (action->has_continuous_change()) return true;
  }
  for (const auto& [type_name, type] : user_types) {
    if (type->has_continuous_change()) return true;
  }
  return false;
}

// For a type named truck, reference_name gives "unresolved<truck>" while name stays "truck".
UnresolvedType::UnresolvedType(Environment& env, const std::string& name)
    : EnvObject(env), UserTypeImpl(env, name, true), unresolved_name("unresolved<" + name + ">") {}

std::ostream& operator<<(std::ostream& out, const std::shared_ptr<UserTypeImpl>& type) {
  out << "type " << type->name;
  for (const auto& base : type->base_types()) out << " < " << base->reference_name();
  // The with-block is written only when a name-keyed map is non-empty; set types alone do not open
  // it. Bases come in the unordered set's iteration order.
  if (!type->user_types.empty() || !type->fluents.empty() || !type->constants.empty() ||
      !type->actions.empty()) {
    out << " with {\n";
    write_scope(out, *type);
    out << "}";
  }
  out << ";";
  if (!type->constants.empty()) {
    out << "\n";
    for (const auto& [name, constant] : type->constants) write_constant_values(out, *constant);
  }
  return out;
}

// Hash and equality both use only the name, so equal names always hash alike and a set built on
// these functors keeps one type per name.
std::size_t UserTypeHash::operator()(const UserTypeImpl* type) const {
  return std::hash<std::string>()(type->name);
}

bool UserTypeEquality::operator()(const UserTypeImpl* a, const UserTypeImpl* b) const {
  return a->name == b->name;
}

}  // namespace dravo::model
