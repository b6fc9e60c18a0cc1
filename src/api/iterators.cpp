// The next functions of the model iterations: the element at the cursor in a
// new handle, then the cursor moves on; at the end the error object, without
// a message, as often as asked.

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

using dravo::api::guard;

namespace {

// The next entry of a name map in a new holder.
template <typename Object, typename Handle, typename Iter, typename Make>
Handle next_named(Iter iter, Make make) {
  return guard(Handle{}, [&] {
    auto& cursor = dravo::api::to_cursor<dravo::api::NameCursor<Object>>(iter);
    const auto* entry = cursor.next();
    return entry != nullptr ? make(entry->second) : Handle{};
  });
}

}  // namespace

extern "C" {

dravo_action dravo_action_iter_next(dravo_action_iter iter) {
  return next_named<dravo::model::ActionImpl, dravo_action>(
      iter, [](const auto& action) { return dravo::api::make_action_handle(action); });
}

dravo_fluent dravo_fluent_iter_next(dravo_fluent_iter iter) {
  return next_named<dravo::model::FluentImpl, dravo_fluent>(
      iter, [](const auto& fluent) { return dravo::api::make_fluent_handle(fluent); });
}

dravo_constant dravo_constant_iter_next(dravo_constant_iter iter) {
  return next_named<dravo::model::ConstantImpl, dravo_constant>(
      iter, [](const auto& constant) { return dravo::api::make_constant_handle(constant); });
}

dravo_expr dravo_expr_iter_next(dravo_expr_iter iter) {
  return guard(dravo_expr{}, [&] {
    auto* const* node = dravo::api::to_expr_iter<dravo::api::ExpressionCursor>(iter).next();
    return node != nullptr ? dravo::api::make_expr_handle(*node) : dravo_expr{};
  });
}

dravo_param dravo_param_iter_next(dravo_param_iter iter) {
  return guard(dravo_param{}, [&] {
    const auto* parameter = dravo::api::to_param_iter<dravo::api::ParameterCursor>(iter).next();
    return parameter != nullptr ? dravo::api::make_param_handle(*parameter) : dravo_param{};
  });
}

dravo_instance dravo_instance_iter_next(dravo_instance_iter iter) {
  return next_named<dravo::model::InstanceImpl, dravo_instance>(
      iter, [](const auto& instance) { return dravo::api::make_instance_handle(instance); });
}

}  // extern "C"
