// Problems built from model objects, their two global questions, and the
// iterations over their declarations, objects and statements.

#include <memory>
#include <utility>
#include <vector>

#include "api/arrays.hpp"
#include "api/border.hpp"
#include "api/cursors.hpp"
#include "api/handles.hpp"
#include "compilers/problem_shape.hpp"
#include "core/environment.hpp"
#include "dravo/api/dravo.h"
#include "expressions/nesting_depth.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "model/scope_nesting.hpp"
#include "model/user_type.hpp"

using dravo::api::guard;
using dravo::api::handle_list;
using dravo::api::kFailure;
using dravo::api::NameCursor;
using dravo::api::to_problem;
using dravo::model::ProblemInstanceImpl;

namespace {

// A cursor over one of the problem's name maps.
template <typename Object, typename Map>
std::unique_ptr<dravo::api::Cursor> names_of(const std::shared_ptr<ProblemInstanceImpl>& problem,
                                             const Map& map) {
  // The problem is passed with the map, which is one of its own members. The cursor therefore
  // carries the owner of the map it walks.
  return std::make_unique<NameCursor<Object>>(problem, map);
}

}  // namespace

extern "C" {

dravo_problem dravo_problem_new(dravo_env env, dravo_action* actions, int action_count,
                                dravo_fluent* fluents, int fluent_count, dravo_constant* constants,
                                int constant_count, dravo_instance* instances, int instance_count,
                                dravo_type* user_types, int user_type_count,
                                dravo_expr* expressions, int expression_count) {
  // Argument handles are read in this order: actions, fluents, constants, instances, user types,
  // expressions. The first bad handle in that order fails the call.
  return guard(dravo_problem{}, [&] {
    auto action_list = handle_list(
        actions, action_count, [](dravo_action handle) { return dravo::api::to_action(handle); });
    auto fluent_list = handle_list(
        fluents, fluent_count, [](dravo_fluent handle) { return dravo::api::to_fluent(handle); });
    auto constant_list = handle_list(constants, constant_count, [](dravo_constant handle) {
      return dravo::api::to_constant(handle);
    });
    auto instance_list = handle_list(instances, instance_count, [](dravo_instance handle) {
      return dravo::api::to_instance(handle);
    });
    auto user_type_list = handle_list(user_types, user_type_count, [](dravo_type handle) {
      return dravo::api::to_user_type(handle);
    });
    auto statements = handle_list(expressions, expression_count,
                                  [](dravo_expr handle) { return dravo::api::to_expr(handle); });
    // Refused before any check walks them.
    for (dravo::Node* statement : statements) dravo::model::check_nesting_depth(statement);
    // Actions are depth-checked only after every statement has passed.
    for (const auto& action : action_list) dravo::model::check_nesting_depth(*action);
    // The environment is dereferenced last, after every list is read and checked. A bad
    // environment is therefore reported only when all other arguments are good.
    dravo::Environment& environment = dravo::api::to_env(env);
    // Builds the problem from the six lists. The last two arguments are passed empty.
    return dravo::api::make_problem_handle(environment.model_factory->make_problem_instance(
        action_list, fluent_list, constant_list, instance_list, user_type_list, statements, {},
        {}));
  });
}

int dravo_problem_has_temporal_uncertainty(dravo_problem problem) {
  // Returns 1 or 0 for the answer, and kFailure if the problem handle cannot be dereferenced.
  return guard(kFailure, [&] { return to_problem(problem)->has_temporal_uncertainty() ? 1 : 0; });
}

int dravo_problem_is_flat(dravo_problem problem) {
  // Returns 1 when is_flat holds for the problem and 0 otherwise; kFailure is the failure value.
  return guard(kFailure, [&] { return dravo::model::is_flat(*to_problem(problem)) ? 1 : 0; });
}

dravo_action_iter dravo_problem_get_actions(dravo_problem problem) {
  return guard(dravo_action_iter{}, [&] {
    // Kept as a shared pointer so the cursor holds the problem whose map it walks.
    auto owner = to_problem(problem);
    return dravo::api::make_action_iter_handle(
        names_of<dravo::model::ActionImpl>(owner, owner->actions));
  });
}

dravo_expr_iter dravo_problem_get_expressions(dravo_problem problem) {
  return guard(dravo_expr_iter{}, [&] {
    auto owner = to_problem(problem);
    // Statements are walked by ExpressionCursor over the problem's expression list, not through
    // names_of.
    return dravo::api::make_expr_iter_handle(
        std::make_unique<dravo::api::ExpressionCursor>(owner, owner->expressions));
  });
}

dravo_fluent_iter dravo_problem_get_fluents(dravo_problem problem) {
  return guard(dravo_fluent_iter{}, [&] {
    auto owner = to_problem(problem);
    return dravo::api::make_fluent_iter_handle(
        names_of<dravo::model::FluentImpl>(owner, owner->fluents));
  });
}

dravo_constant_iter dravo_problem_get_constants(dravo_problem problem) {
  return guard(dravo_constant_iter{}, [&] {
    auto owner = to_problem(problem);
    return dravo::api::make_constant_iter_handle(
        names_of<dravo::model::ConstantImpl>(owner, owner->constants));
  });
}

dravo_instance_iter dravo_problem_get_instances(dravo_problem problem) {
  return guard(dravo_instance_iter{}, [&] {
    auto owner = to_problem(problem);
    // Walks all instances by name. dravo_problem_get_user_type_instances walks only those of one
    // type.
    return dravo::api::make_instance_iter_handle(
        names_of<dravo::model::InstanceImpl>(owner, owner->instances_by_name));
  });
}

// The problem keeps the map of each type it was asked for, so the cursor can
// walk it in place.
dravo_instance_iter dravo_problem_get_user_type_instances(dravo_problem problem, dravo_type type) {
  return guard(dravo_instance_iter{}, [&] {
    auto owner = to_problem(problem);
    // The problem handle is dereferenced before the type handle, so a bad problem is reported
    // first.
    auto of_type = dravo::api::to_type(type);
    return dravo::api::make_instance_iter_handle(
        names_of<dravo::model::InstanceImpl>(owner, owner->instances(of_type)));
  });
}

}  // extern "C"
