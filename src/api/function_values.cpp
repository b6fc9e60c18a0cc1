// Function values: the tables of argument tuples and value expressions that
// hold the values of constants. They are made directly, never interned, and
// stay shared with the constants that use them.

#include <iterator>
#include <memory>
#include <vector>

#include "api/arrays.hpp"
#include "api/border.hpp"
#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "expressions/node.hpp"
#include "model/function_value.hpp"

using dravo::api::guard;
using dravo::api::handle_list;
using dravo::api::to_expr;
using dravo::api::to_function_value;
using dravo::model::FunctionValueImpl;

namespace {

// The two mutators fail with 1, not -1.
constexpr int kMutatorFailure = 1;

FunctionValueImpl::Tuple tuple_of(const dravo_expr* arguments, int count) {
  return handle_list(arguments, count, [](dravo_expr handle) { return to_expr(handle); });
}

// The node, or the error object without a message when there is none.
dravo_expr expr_or_nothing(dravo::Node* node) {
  return node != nullptr ? dravo::api::make_expr_handle(node) : dravo_expr{};
}

}  // namespace

extern "C" {

dravo_function_value dravo_function_value_new(void) {
  return guard(dravo_function_value{}, [] {
    return dravo::api::make_function_value_handle(std::make_shared<FunctionValueImpl>());
  });
}

dravo_function_value dravo_function_value_new_default_value(dravo_expr default_value) {
  return guard(dravo_function_value{}, [&] {
    return dravo::api::make_function_value_handle(
        std::make_shared<FunctionValueImpl>(to_expr(default_value)));
  });
}

int dravo_function_value_add_assignment(dravo_function_value function_value, dravo_expr* arguments,
                                        int argument_count, dravo_expr value) {
  return guard(kMutatorFailure, [&] {
    FunctionValueImpl::Tuple tuple = tuple_of(arguments, argument_count);
    auto table = to_function_value(function_value);
    table->add_assignment(tuple, to_expr(value));
    return 0;
  });
}

int dravo_function_value_set_default_value(dravo_function_value function_value,
                                           dravo_expr default_value) {
  return guard(kMutatorFailure, [&] {
    auto table = to_function_value(function_value);
    table->default_value(to_expr(default_value));
    return 0;
  });
}

dravo_expr dravo_function_value_get_jth_param_of_ith_assignment(dravo_function_value function_value,
                                                                unsigned int i, unsigned int j) {
  return guard(dravo_expr{}, [&] {
    const auto& entries = to_function_value(function_value)->assignments();
    if (i >= entries.size()) return dravo_expr{};
    // An argument past the entry's tuple fails with the standard range message.
    return dravo::api::make_expr_handle(std::next(entries.begin(), i)->first.at(j));
  });
}

dravo_expr dravo_function_value_get_assignment(dravo_function_value function_value,
                                               dravo_expr* arguments, int argument_count) {
  return guard(dravo_expr{}, [&] {
    FunctionValueImpl::Tuple tuple = tuple_of(arguments, argument_count);
    return expr_or_nothing(to_function_value(function_value)->assignment(tuple));
  });
}

dravo_expr dravo_function_value_get_default_value(dravo_function_value function_value) {
  return guard(dravo_expr{},
               [&] { return expr_or_nothing(to_function_value(function_value)->default_value()); });
}

}  // extern "C"
