// Constructors of the declarations of a problem: parameters, fluents,
// constants, actions and objects. Everything but parameters is made and
// interned by the environment's model factory.

#include <memory>
#include <string>
#include <vector>

#include "api/arrays.hpp"
#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/environment.hpp"
#include "dravo/api/dravo.h"
#include "model/function_value.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"

using dravo::api::guard;
using dravo::api::handle_list;
using dravo::api::text_arg;
using dravo::api::text_list;
using dravo::api::to_env;
using dravo::api::to_type;

namespace {

// Converts each parameter handle for handle_list; one error object among them makes to_param
// throw, and the whole constructor fails.
auto to_param = [](dravo_param handle) { return dravo::api::to_param(handle); };

}  // namespace

extern "C" {

// Parameters are made with make_shared rather than by the factory, so every call gives a distinct
// object, and equality and hash (object identity) differ even for the same name and type.
dravo_param dravo_parameter_new(const char* name, dravo_type type) {
  return guard(dravo_param{}, [&] {
    // The type is converted first, so an error-object type fails before the name is read.
    std::shared_ptr<dravo::model::TypeBase> parameter_type = to_type(type);
    return dravo::api::make_param_handle(
        std::make_shared<dravo::model::ParameterImpl>(text_arg(name), parameter_type));
  });
}

dravo_fluent dravo_fluent_new(dravo_env env, const char* name, dravo_type type, const char** path,
                              int path_count, dravo_param* parameters, int parameter_count) {
  return guard(dravo_fluent{}, [&] {
    // Path and parameters are converted before the environment and type, so a bad parameter handle
    // fails the call before the factory is reached.
    auto fluent_path = text_list(path, path_count);
    auto fluent_parameters = handle_list(parameters, parameter_count, to_param);
    dravo::Environment& environment = to_env(env);
    auto value_type = to_type(type);
    // The handle holds a new shared reference to whatever the factory returns, which may be an
    // interned object shared with other handles.
    return dravo::api::make_fluent_handle(environment.model_factory->make_fluent(
        text_arg(name), value_type, fluent_path, fluent_parameters));
  });
}

dravo_constant dravo_constant_new(dravo_env env, const char* name, dravo_type type,
                                  const char** path, int path_count, dravo_param* parameters,
                                  int parameter_count, dravo_function_value value) {
  return guard(dravo_constant{}, [&] {
    auto constant_path = text_list(path, path_count);
    auto constant_parameters = handle_list(parameters, parameter_count, to_param);
    // A plain constant stores its one table under the empty object name, e.g. table T becomes {""
    // -> T}; dravo_constant_get_value reads that key back, and T stays shared with the caller's
    // handle.
    dravo::model::ConstantImpl::Values values{{"", dravo::api::to_function_value(value)}};
    dravo::Environment& environment = to_env(env);
    auto value_type = to_type(type);
    return dravo::api::make_constant_handle(environment.model_factory->make_constant(
        text_arg(name), value_type, constant_path, constant_parameters, values));
  });
}

dravo_constant dravo_constant_field_new(dravo_env env, const char* name, dravo_type type,
                                        const char** path, int path_count, dravo_param* parameters,
                                        int parameter_count, dravo_instance* instances,
                                        dravo_function_value values[], int value_count) {
  return guard(dravo_constant{}, [&] {
    auto constant_path = text_list(path, path_count);
    auto constant_parameters = handle_list(parameters, parameter_count, to_param);
    dravo::model::ConstantImpl::Values field_values;
    // instances[i] pairs with values[i], so both arrays need value_count entries; with value_count
    // 0 the constant gets no field values at all.
    for (int i = 0; i < value_count; ++i) {
      auto value = dravo::api::to_function_value(values[i]);
      // Values are keyed by object name, so a repeated instance overwrites: instances a, a with
      // values V1, V2 leave only a -> V2. No entry has the empty name, so get_value on this
      // constant holds nothing.
      field_values[dravo::api::to_instance(instances[i])->name()] = value;
    }
    dravo::Environment& environment = to_env(env);
    auto value_type = to_type(type);
    return dravo::api::make_constant_handle(environment.model_factory->make_constant(
        text_arg(name), value_type, constant_path, constant_parameters, field_values));
  });
}

dravo_action dravo_action_new(dravo_env env, const char* name, const char** path, int path_count,
                              dravo_param* parameters, int parameter_count, dravo_expr* expressions,
                              int expression_count, dravo_simulated_effect* simulated_effects,
                              int simulated_effect_count) {
  return guard(dravo_action{}, [&] {
    auto action_path = text_list(path, path_count);
    auto action_parameters = handle_list(parameters, parameter_count, to_param);
    // Statements stay raw Node pointers, which handles.hpp says the environment owns.
    auto body = handle_list(expressions, expression_count,
                            [](dravo_expr handle) { return dravo::api::to_expr(handle); });
    auto effects = handle_list(
        simulated_effects, simulated_effect_count,
        [](dravo_simulated_effect handle) { return dravo::api::to_simulated_effect(handle); });
    // Every list is converted before the environment is looked up, so a bad handle in any of them
    // fails before make_action is called.
    dravo::Environment& environment = to_env(env);
    return dravo::api::make_action_handle(environment.model_factory->make_action(
        text_arg(name), action_path, false, action_parameters, body, effects));
  });
}

dravo_instance dravo_instance_new(dravo_env env, const char* name, dravo_type user_type) {
  return guard(dravo_instance{}, [&] {
    // to_user_type throws InvalidParameterError for a numeric or Boolean type and InternalError
    // for an error object, both before the environment is used.
    auto type = dravo::api::to_user_type(user_type);
    dravo::Environment& environment = to_env(env);
    return dravo::api::make_instance_handle(
        environment.model_factory->make_instance(text_arg(name), type));
  });
}

}  // extern "C"
