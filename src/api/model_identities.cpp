// Identity of declaration handles (equality is the identity of the objects,
// the hash the low bits of their addresses) and the declaration texts of
// fluents and constants.

#include <memory>
#include <sstream>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "model/constant.hpp"
#include "model/fluent.hpp"

using dravo::api::guard;

// Equality and hash of one holder kind: both handles are dereferenced, so an
// error object fails either.
#define DRAVO_IDENTITY(kind)                                                                     \
  unsigned int dravo_##kind##_get_hash(dravo_##kind handle) {                                    \
    return guard(dravo::api::kHashFailure,                                                       \
                 [&] { return dravo::api::address_hash(dravo::api::to_##kind(handle).get()); }); \
  }                                                                                              \
  int dravo_##kind##_equality(dravo_##kind a, dravo_##kind b) {                                  \
    return guard(dravo::api::kFailure,                                                           \
                 [&] { return dravo::api::to_##kind(a) == dravo::api::to_##kind(b) ? 1 : 0; });  \
  }

namespace {

template <typename Object>
char* declaration_text(const std::shared_ptr<Object>& object) {
  std::ostringstream text;
  text << object;
  return dravo::api::heap_text(text.str());
}

}  // namespace

extern "C" {

DRAVO_IDENTITY(action)
DRAVO_IDENTITY(fluent)
DRAVO_IDENTITY(constant)
DRAVO_IDENTITY(instance)
DRAVO_IDENTITY(param)

char* dravo_fluent_get_anml(dravo_fluent fluent) {
  return guard(static_cast<char*>(nullptr),
               [&] { return declaration_text(dravo::api::to_fluent(fluent)); });
}

char* dravo_constant_get_anml(dravo_constant constant) {
  return guard(static_cast<char*>(nullptr),
               [&] { return declaration_text(dravo::api::to_constant(constant)); });
}

}  // extern "C"
