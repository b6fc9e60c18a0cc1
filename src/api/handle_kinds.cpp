// Version, error tests and destroy functions of every handle kind, and the
// checked conversion of type handles to user types.

#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/errors.hpp"
#include "core/version.hpp"
#include "dravo/api/dravo.h"
#include "model/user_type.hpp"

namespace dravo::api {

void throw_error_object() {
  throw InternalError("Error-object passed to deref function");
}

// Checked by the type's code: a numeric or Boolean type reinterpreted as a
// user type would be used as a scope it is not.
std::shared_ptr<model::UserTypeImpl> to_user_type(dravo_type handle) {
  std::shared_ptr<model::TypeBase> type = to_type(handle);
  if (type->kind() != model::TypeBase::USER_DEFINED) {
    throw InvalidParameterError("The given type is not a user type: ") << type->reference_name();
  }
  return std::static_pointer_cast<model::UserTypeImpl>(type);
}

}  // namespace dravo::api

using dravo::api::guard;
using dravo::api::release;

// Destroying an error object does nothing; destructors of library objects do
// not throw, but the border still guards the release.
#define DRAVO_DESTROY(function, handle_type) \
  int function(handle_type handle) {         \
    if (handle.repr == nullptr) return 0;    \
    return guard(dravo::api::kFailure, [&] { \
      release(handle);                       \
      return 0;                              \
    });                                      \
  }

#define DRAVO_IS_ERROR(kind)                         \
  int dravo_##kind##_is_error(dravo_##kind handle) { \
    return handle.repr == nullptr ? 1 : 0;           \
  }

extern "C" {

const char* dravo_get_version(void) {
  return dravo::dravo_version_string();
}

DRAVO_IS_ERROR(env)
DRAVO_IS_ERROR(problem)
DRAVO_IS_ERROR(type)
DRAVO_IS_ERROR(fluent)
DRAVO_IS_ERROR(constant)
DRAVO_IS_ERROR(function_value)
DRAVO_IS_ERROR(action)
DRAVO_IS_ERROR(simulated_effect)
DRAVO_IS_ERROR(instance)
DRAVO_IS_ERROR(param)
DRAVO_IS_ERROR(expr)
DRAVO_IS_ERROR(ttplan)
DRAVO_IS_ERROR(ttplan_step)
DRAVO_IS_ERROR(potplan)
DRAVO_IS_ERROR(potplan_step)
DRAVO_IS_ERROR(simulator)
DRAVO_IS_ERROR(fluent_iter)
DRAVO_IS_ERROR(constant_iter)
DRAVO_IS_ERROR(action_iter)
DRAVO_IS_ERROR(instance_iter)
DRAVO_IS_ERROR(param_iter)
DRAVO_IS_ERROR(expr_iter)
DRAVO_IS_ERROR(ttplan_step_iter)
DRAVO_IS_ERROR(potplan_step_iter)

// A state handle that holds no state (a simulator without initial state) is
// an error object too.
int dravo_state_is_error(dravo_state handle) {
  return dravo::api::holds_nothing(handle) ? 1 : 0;
}

DRAVO_DESTROY(dravo_action_destroy, dravo_action)
DRAVO_DESTROY(dravo_type_destroy, dravo_type)
DRAVO_DESTROY(dravo_problem_destroy, dravo_problem)
DRAVO_DESTROY(dravo_fluent_destroy, dravo_fluent)
DRAVO_DESTROY(dravo_constant_destroy, dravo_constant)
DRAVO_DESTROY(dravo_function_value_destroy, dravo_function_value)
DRAVO_DESTROY(dravo_parameter_destroy, dravo_param)
DRAVO_DESTROY(dravo_instance_destroy, dravo_instance)
DRAVO_DESTROY(dravo_simulated_effect_destroy, dravo_simulated_effect)
DRAVO_DESTROY(dravo_ttplan_destroy, dravo_ttplan)
DRAVO_DESTROY(dravo_ttplan_step_destroy, dravo_ttplan_step)
DRAVO_DESTROY(dravo_potplan_destroy, dravo_potplan)
DRAVO_DESTROY(dravo_potplan_step_destroy, dravo_potplan_step)
DRAVO_DESTROY(dravo_simulator_destroy, dravo_simulator)
DRAVO_DESTROY(dravo_state_destroy, dravo_state)
DRAVO_DESTROY(dravo_action_iter_destroy, dravo_action_iter)
DRAVO_DESTROY(dravo_fluent_iter_destroy, dravo_fluent_iter)
DRAVO_DESTROY(dravo_constant_iter_destroy, dravo_constant_iter)
DRAVO_DESTROY(dravo_expr_iter_destroy, dravo_expr_iter)
DRAVO_DESTROY(dravo_param_iter_destroy, dravo_param_iter)
DRAVO_DESTROY(dravo_instance_iter_destroy, dravo_instance_iter)
DRAVO_DESTROY(dravo_ttplan_step_iter_destroy, dravo_ttplan_step_iter)
DRAVO_DESTROY(dravo_potplan_step_iter_destroy, dravo_potplan_step_iter)

}  // extern "C"
