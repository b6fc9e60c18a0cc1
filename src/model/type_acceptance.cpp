/*
 * Decides whether a value of one type may stand where a user type is expected, and lists a
 * problem's objects that are values of a type. Types match by identity, except that an either type
 * also takes its alternatives and the types derived from them.
 */
#include "model/type_acceptance.hpp"

#include "model/instance.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

bool accepts_value_of(const std::shared_ptr<TypeBase>& expected,
                      const std::shared_ptr<TypeBase>& given) {
  if (expected == given) return true;
  const auto* either = dynamic_cast<const UserTypeImpl*>(expected.get());
  const auto* given_type = dynamic_cast<const UserTypeImpl*>(given.get());
  if (either == nullptr || given_type == nullptr || !either->is_either()) return false;
  for (const auto& alternative : either->alternatives()) {
    // Derivation is only checked for a given type that is itself a user type; a built-in type that
    // is not an alternative is rejected.
    if (alternative == given || given_type->is_derived_from(alternative, true)) return true;
  }
  return false;
}

std::vector<std::shared_ptr<InstanceImpl>> objects_of_type(
    const std::map<std::string, std::shared_ptr<InstanceImpl>>& instances,
    const std::shared_ptr<TypeBase>& type) {
  std::vector<std::shared_ptr<InstanceImpl>> objects;
  const auto* user_type = dynamic_cast<const UserTypeImpl*>(type.get());
  // A type that is not an either type, user type or not, takes only objects of exactly that type;
  // the map yields them in name order.
  const bool exact = user_type == nullptr || !user_type->is_either();
  for (const auto& [name, instance] : instances) {
    const auto& object_type = instance->type();
    if (exact ? object_type == type : accepts_value_of(type, object_type)) {
      objects.push_back(instance);
    }
  }
  return objects;
}

}  // namespace dravo::model
