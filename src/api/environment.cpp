// Environment, option, warning and logging functions.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/environment.hpp"
#include "core/log.hpp"
#include "dravo/api/dravo.h"

using dravo::api::guard;
using dravo::api::kFailure;
using dravo::api::text_arg;
using dravo::api::to_env;

namespace dravo::api {

// Deletes the Environment behind the handle, so neither this handle nor any copy of it may be used
// afterwards.
void release(dravo_env handle) {
  delete static_cast<Environment*>(handle.repr);
}

}  // namespace dravo::api

extern "C" {

dravo_env dravo_env_new(void) {
  return guard(dravo_env{}, [] { return dravo::api::make_env_handle(new dravo::Environment()); });
}

int dravo_env_destroy(dravo_env env) {
  // A null handle is a successful no-op that never reaches guard, so the last error message is
  // untouched.
  if (env.repr == nullptr) return 0;
  return guard(kFailure, [&] {
    dravo::api::release(env);
    return 0;
  });
}

int dravo_set_logging_level(int level) {
  // The stream is set before the level, so that no line is written nowhere.
  dravo::Log::stream_ = &std::cerr;
  // Levels outside 0 to 5 are pinned to the nearest end: 9 becomes 5 and -3 becomes 0; the call
  // cannot fail and returns 0.
  dravo::Log::reporting_level_ = std::clamp(level, 0, 5);
  return 0;
}

int dravo_env_set_boolean_option(dravo_env env, const char* name, int value) {
  return guard(kFailure, [&] {
    // The environment is checked before the name, so a call with a bad handle and a null name
    // reports the handle.
    dravo::Environment& environment = to_env(env);
    // Any nonzero int is true: 2 and -1 both store true.
    environment.configuration.set_value(text_arg(name), value != 0);
    return 0;
  });
}

int dravo_env_set_integer_option(dravo_env env, const char* name, int value) {
  return guard(kFailure, [&] {
    dravo::Environment& environment = to_env(env);
    // The option is stored as a long, so the int is widened without loss.
    environment.configuration.set_value(text_arg(name), static_cast<long>(value));
    return 0;
  });
}

int dravo_env_set_float_option(dravo_env env, const char* name, float value) {
  return guard(kFailure, [&] {
    dravo::Environment& environment = to_env(env);
    // The float is widened to double, which keeps its value exactly.
    environment.configuration.set_value(text_arg(name), static_cast<double>(value));
    return 0;
  });
}

int dravo_env_set_string_option(dravo_env env, const char* name, const char* value) {
  return guard(kFailure, [&] {
    dravo::Environment& environment = to_env(env);
    // The key is copied before the value, so a null name is reported ahead of a null value.
    std::string key = text_arg(name);
    environment.configuration.set_value(key, text_arg(value));
    return 0;
  });
}

int dravo_env_set_vector_string_option(dravo_env env, const char* name, const char** values,
                                       int count) {
  return guard(kFailure, [&] {
    dravo::Environment& environment = to_env(env);
    std::string key = text_arg(name);
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
      list.push_back(text_arg(values != nullptr ? values[i] : nullptr));
    environment.configuration.set_value(key, list);
    return 0;
  });
}

int dravo_env_get_warnings_num(dravo_env env) {
  // The warning count is cast from the container's size to int.
  return guard(kFailure,
               [&] { return static_cast<int>(to_env(env).warning_manager.warnings_.size()); });
}

const char* dravo_env_get_warning(dravo_env env, unsigned int index) {
  // at throws for an index past the end, so the call returns null with a message; the text belongs
  // to the environment's stored warning and is not copied.
  return guard(static_cast<const char*>(nullptr),
               [&] { return to_env(env).warning_manager.warnings_.at(index).c_str(); });
}

}  // extern "C"
