// What callers read of declarations: names, types, arities, a constant's
// value, parameters and an action's statements.

#include <memory>

#include "api/border.hpp"
#include "api/cursors.hpp"
#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"

using dravo::api::guard;
using dravo::api::kFailure;
using dravo::api::make_type_handle;

namespace {

// Failure returns a null pointer, so a C caller must test the name for null before reading it.
constexpr const char* kNoName = nullptr;

// A cursor over the parameters of an action, fluent or constant.
template <typename Owner>
std::unique_ptr<dravo::api::Cursor> parameters_of(const std::shared_ptr<Owner>& owner) {
  // The owner goes into the cursor together with its parameter list, the cursor walking a
  // container of its owner as handles.hpp describes.
  return std::make_unique<dravo::api::ParameterCursor>(owner, owner->parameters());
}

}  // namespace

extern "C" {

const char* dravo_action_get_name(dravo_action action) {
  // The result points into the object's own name string: the caller must not free it, and it is
  // valid only while something still holds the action.
  return guard(kNoName, [&] { return dravo::api::to_action(action)->name().c_str(); });
}

const char* dravo_fluent_get_name(dravo_fluent fluent) {
  return guard(kNoName, [&] { return dravo::api::to_fluent(fluent)->name().c_str(); });
}

const char* dravo_constant_get_name(dravo_constant constant) {
  return guard(kNoName, [&] { return dravo::api::to_constant(constant)->name().c_str(); });
}

const char* dravo_param_get_name(dravo_param param) {
  return guard(kNoName, [&] { return dravo::api::to_param(param)->name().c_str(); });
}

const char* dravo_instance_get_name(dravo_instance instance) {
  return guard(kNoName, [&] { return dravo::api::to_instance(instance)->name().c_str(); });
}

dravo_type dravo_fluent_get_type(dravo_fluent fluent) {
  // Each call makes a new type holder that the caller must release with dravo_type_destroy.
  return guard(dravo_type{},
               [&] { return make_type_handle(dravo::api::to_fluent(fluent)->type()); });
}

int dravo_fluent_get_arity(dravo_fluent fluent) {
  // The arity is narrowed to int; failure returns kFailure, so callers must test for that value.
  return guard(kFailure, [&] { return static_cast<int>(dravo::api::to_fluent(fluent)->arity()); });
}

dravo_type dravo_constant_get_type(dravo_constant constant) {
  return guard(dravo_type{},
               [&] { return make_type_handle(dravo::api::to_constant(constant)->type()); });
}

int dravo_constant_get_arity(dravo_constant constant) {
  return guard(kFailure,
               [&] { return static_cast<int>(dravo::api::to_constant(constant)->arity()); });
}

// A field constant has no value under the empty object name: the handle then
// holds nothing, and every use of it fails.
dravo_function_value dravo_constant_get_value(dravo_constant constant) {
  return guard(dravo_function_value{}, [&] {
    // The holder is made even for an empty pointer; its repr is non-null, so
    // dravo_function_value_is_error reports 0 for it, yet every dereference fails.
    return dravo::api::make_function_value_handle(dravo::api::to_constant(constant)->value());
  });
}

dravo_type dravo_param_get_type(dravo_param param) {
  return guard(dravo_type{}, [&] { return make_type_handle(dravo::api::to_param(param)->type()); });
}

dravo_type dravo_instance_get_type(dravo_instance instance) {
  return guard(dravo_type{},
               [&] { return make_type_handle(dravo::api::to_instance(instance)->type()); });
}

int dravo_action_is_temporally_uncertain(dravo_action action) {
  return guard(kFailure, [&] {
    // Gives 1 or 0 from the action's test called with false, and kFailure when the handle fails.
    return dravo::api::to_action(action)->is_temporally_uncertain(false) ? 1 : 0;
  });
}

dravo_expr_iter dravo_action_get_expressions(dravo_action action) {
  return guard(dravo_expr_iter{}, [&] {
    // Each call makes a fresh cursor at the start, holding the action along with its statement
    // list; the caller releases it with dravo_expr_iter_destroy.
    auto owner = dravo::api::to_action(action);
    return dravo::api::make_expr_iter_handle(
        std::make_unique<dravo::api::ExpressionCursor>(owner, owner->expressions));
  });
}

dravo_param_iter dravo_action_get_parameters(dravo_action action) {
  return guard(dravo_param_iter{}, [&] {
    // Each call makes a new cursor from the start, which must be freed with
    // dravo_param_iter_destroy.
    return dravo::api::make_param_iter_handle(parameters_of(dravo::api::to_action(action)));
  });
}

dravo_param_iter dravo_fluent_get_parameters(dravo_fluent fluent) {
  return guard(dravo_param_iter{}, [&] {
    return dravo::api::make_param_iter_handle(parameters_of(dravo::api::to_fluent(fluent)));
  });
}

dravo_param_iter dravo_constant_get_parameters(dravo_constant constant) {
  return guard(dravo_param_iter{}, [&] {
    return dravo::api::make_param_iter_handle(parameters_of(dravo::api::to_constant(constant)));
  });
}

}  // extern "C"
