// User types: making them and filling their scopes with actions, fluents,
// constants, nested user types and base types.

#include <memory>
#include <unordered_set>
#include <vector>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "dravo/api/dravo.h"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/model_factory.hpp"
#include "model/user_type.hpp"

using dravo::api::guard;
using dravo::api::kFailure;
using dravo::api::text_arg;
using dravo::api::to_user_type;
using dravo::model::UserTypeImpl;

namespace {

// Whether `type` is `inner` or nested in it at any depth. A user type holds
// its nested types, so nesting a type in itself would make an ownership cycle
// and send every walk of the scope tree round it for ever.
bool nests(const UserTypeImpl& inner, const UserTypeImpl& type) {
  std::vector<const UserTypeImpl*> pending{&inner};
  std::unordered_set<const UserTypeImpl*> visited{&inner};
  while (!pending.empty()) {
    const UserTypeImpl* current = pending.back();
    pending.pop_back();
    if (current == &type) return true;
    for (const auto& [name, nested] : current->user_types) {
      if (visited.insert(nested.get()).second) pending.push_back(nested.get());
    }
  }
  return false;
}

template <typename Add>
int add_member(dravo_type user_type, Add add) {
  return guard(kFailure, [&] {
    add(*to_user_type(user_type));
    return 0;
  });
}

}  // namespace

extern "C" {

dravo_type dravo_user_type_new(dravo_env env, const char* name) {
  return guard(dravo_type{}, [&] {
    dravo::Environment& environment = dravo::api::to_env(env);
    return dravo::api::make_type_handle(environment.model_factory->make_user_type(text_arg(name)));
  });
}

int dravo_user_type_add_action(dravo_type user_type, dravo_action action) {
  return add_member(user_type,
                    [&](UserTypeImpl& type) { type.add_action(dravo::api::to_action(action)); });
}

int dravo_user_type_add_fluent(dravo_type user_type, dravo_fluent fluent) {
  return add_member(user_type,
                    [&](UserTypeImpl& type) { type.add_fluent(dravo::api::to_fluent(fluent)); });
}

int dravo_user_type_add_constant(dravo_type user_type, dravo_constant constant) {
  return add_member(
      user_type, [&](UserTypeImpl& type) { type.add_constant(dravo::api::to_constant(constant)); });
}

int dravo_user_type_add_user_type(dravo_type user_type, dravo_type nested_type) {
  return add_member(user_type, [&](UserTypeImpl& type) {
    std::shared_ptr<UserTypeImpl> nested = to_user_type(nested_type);
    if (nests(*nested, type)) {
      throw dravo::InvalidParameterError("User type '")
          << nested->name << "' cannot be nested in '" << type.name << "', which it holds or is";
    }
    type.add_user_type(nested);
  });
}

// Bases are held strongly, so a cycle of bases would also keep its types
// alive for ever.
int dravo_user_type_add_base_type(dravo_type user_type, dravo_type base_type) {
  return add_member(user_type, [&](UserTypeImpl& type) {
    std::shared_ptr<dravo::model::TypeBase> base = dravo::api::to_type(base_type);
    const auto* user_base = dynamic_cast<const UserTypeImpl*>(base.get());
    if (user_base == &type || (user_base != nullptr &&
                               user_base->is_derived_from(dravo::api::to_type(user_type), true))) {
      throw dravo::InvalidParameterError("Base type '")
          << base->reference_name() << "' of '" << type.name << "' would close a cycle of bases";
    }
    type.add_base_type(base);
  });
}

}  // extern "C"
