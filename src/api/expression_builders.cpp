// Expression builders: each makes the canonical node through the
// environment's expression factory and has the environment's type checker
// type it at once, so that an ill-typed expression is refused where it is
// written. A node built before its type check failed stays in the store.

#include <string>
#include <vector>

#include "api/arrays.hpp"
#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/environment.hpp"
#include "core/numbers.hpp"
#include "dravo/api/dravo.h"
#include "expressions/expression_factory.hpp"
#include "model/type_checker.hpp"

using dravo::Node;
using dravo::api::guard;
using dravo::api::to_env;
using dravo::api::to_expr;
using dravo::model::ExpressionFactory;

namespace {

// Runs `make` on the environment's factory and type-checks its node.
template <typename Make>
dravo_expr build(dravo_env env, Make make) {
  // Every builder funnels through this guard, so a bad environment, a bad operand handle or a
  // failed type check all yield the error object with a message.
  return guard(dravo_expr{}, [&] {
    dravo::Environment& environment = to_env(env);
    // Operand handles are converted inside `make`, after the environment has been checked, so a
    // call with a bad environment and a bad operand reports the environment.
    Node* node = make(environment.expression_factory);
    // The handle is made only once the type checker returns, so the caller never receives a handle
    // to an unchecked node.
    environment.type_checker(node);
    return dravo::api::make_expr_handle(node);
  });
}

// The constant builders make their value before the environment is looked
// at, so that a bad value is what a call with two faults reports.
dravo_expr build_rational(dravo_env env, const dravo::rational& value) {
  // The value is passed by reference and read only inside the factory call.
  return build(env,
               [&](ExpressionFactory& factory) { return factory.make_rational_constant(value); });
}

std::vector<Node*> arguments_of(const dravo_expr* args, unsigned int count) {
  // Handles are converted in array order and the first invalid one ends the call; a count of 0
  // reads no array, so `args` may then be null.
  return dravo::api::handle_list(args, static_cast<long>(count),
                                 [](dravo_expr handle) { return to_expr(handle); });
}

}  // namespace

// Each use expands to one exported dravo_expr_make_<name> that passes the operand to
// factory.<operation>.
#define DRAVO_UNARY_BUILDER(name, operation)                                                      \
  dravo_expr dravo_expr_make_##name(dravo_env env, dravo_expr a) {                                \
    return build(env, [&](ExpressionFactory& factory) { return factory.operation(to_expr(a)); }); \
  }

// Because C++ leaves the order of function arguments unspecified, when both `a` and `b` are bad
// handles, which one is reported is not fixed.
#define DRAVO_BINARY_BUILDER(name, operation)                                    \
  dravo_expr dravo_expr_make_##name(dravo_env env, dravo_expr a, dravo_expr b) { \
    return build(env, [&](ExpressionFactory& factory) {                          \
      return factory.operation(to_expr(a), to_expr(b));                          \
    });                                                                          \
  }

// `operation` is a whole call expression pasted after `factory.`, for example
// make_boolean_constant(true), so the lambda captures nothing.
#define DRAVO_LEAF_BUILDER(name, operation)                                          \
  dravo_expr dravo_expr_make_##name(dravo_env env) {                                 \
    return build(env, [](ExpressionFactory& factory) { return factory.operation; }); \
  }

extern "C" {

// The operator names and, or, not are tokens of their own to the formatter.
// clang-format off
DRAVO_BINARY_BUILDER(or, make_or)
DRAVO_BINARY_BUILDER(and, make_and)
DRAVO_UNARY_BUILDER(not, make_not)
DRAVO_BINARY_BUILDER(imply, make_imply)
DRAVO_BINARY_BUILDER(iff, make_iff)
DRAVO_BINARY_BUILDER(equals, make_equals)
DRAVO_BINARY_BUILDER(lt, make_lt)
DRAVO_BINARY_BUILDER(le, make_le)
DRAVO_BINARY_BUILDER(gt, make_gt)
DRAVO_BINARY_BUILDER(ge, make_ge)
DRAVO_BINARY_BUILDER(times, make_times)
DRAVO_BINARY_BUILDER(plus, make_plus)
DRAVO_BINARY_BUILDER(div, make_div)
DRAVO_BINARY_BUILDER(minus, make_minus)
DRAVO_BINARY_BUILDER(assign, make_assign)
DRAVO_BINARY_BUILDER(in_assign, make_in_assign)
DRAVO_BINARY_BUILDER(open_interval, make_open_interval)
DRAVO_BINARY_BUILDER(closed_interval, make_closed_interval)
DRAVO_BINARY_BUILDER(left_open_interval, make_left_open_interval)
DRAVO_BINARY_BUILDER(right_open_interval, make_right_open_interval)
DRAVO_UNARY_BUILDER(point_interval, make_point_interval)
DRAVO_BINARY_BUILDER(temporal_expression, make_temporal_expression)
DRAVO_LEAF_BUILDER(start_anchor, make_start_anchor())
DRAVO_LEAF_BUILDER(end_anchor, make_end_anchor())
DRAVO_LEAF_BUILDER(duration_anchor, make_duration_anchor())
DRAVO_LEAF_BUILDER(true, make_boolean_constant(true))
DRAVO_LEAF_BUILDER(false, make_boolean_constant(false))
DRAVO_BINARY_BUILDER(scoping, make_scoping)
// clang-format on

dravo_expr dravo_expr_make_integer_constant(dravo_env env, long value) {
  return build(env, [&](ExpressionFactory& factory) {
    // The long is converted into the library's integer type before the factory call.
    return factory.make_integer_constant(dravo::integer(value));
  });
}

dravo_expr dravo_expr_make_rational_constant(dravo_env env, long numerator, long denominator) {
  return guard(dravo_expr{}, [&] {
    // The division runs inside the outer guard, so anything it throws becomes the message before
    // the environment is looked at.
    const dravo::rational value = dravo::rational(numerator) / dravo::rational(denominator);
    // build_rational has its own guard, so a failure there already records its message and returns
    // the error object through this one.
    return build_rational(env, value);
  });
}

dravo_expr dravo_expr_make_rational_constant_from_float(dravo_env env, double x) {
  // The conversion from double happens in the outer guard, ahead of the environment check.
  return guard(dravo_expr{}, [&] { return build_rational(env, dravo::rational(x)); });
}

dravo_expr dravo_expr_make_fluent_reference(dravo_env env, dravo_fluent fluent,
                                            dravo_expr* reference_args,
                                            unsigned int reference_count) {
  return guard(dravo_expr{}, [&] {
    // Arguments are converted before build, so a bad argument handle is reported even when the
    // environment is also bad; the fluent itself is converted later, inside `make`.
    std::vector<Node*> args = arguments_of(reference_args, reference_count);
    return build(env, [&](ExpressionFactory& factory) {
      // `args` is captured by reference and outlives the inner call because it is a local of the
      // enclosing lambda.
      return factory.make_fluent_reference(dravo::api::to_fluent(fluent), args);
    });
  });
}

dravo_expr dravo_expr_make_constant_reference(dravo_env env, dravo_constant constant,
                                              dravo_expr* reference_args,
                                              unsigned int reference_count) {
  return guard(dravo_expr{}, [&] {
    // This is the same order as for fluent references: arguments first, then the environment, then
    // the constant.
    std::vector<Node*> args = arguments_of(reference_args, reference_count);
    return build(env, [&](ExpressionFactory& factory) {
      return factory.make_constant_reference(dravo::api::to_constant(constant), args);
    });
  });
}

dravo_expr dravo_expr_make_parameter_reference(dravo_env env, dravo_param param) {
  // No outer guard is needed because nothing is converted before build's own guard.
  return build(env, [&](ExpressionFactory& factory) {
    return factory.make_parameter_reference(dravo::api::to_param(param));
  });
}

dravo_expr dravo_expr_make_instance_reference(dravo_env env, dravo_instance instance) {
  // The instance handle is converted inside `make`, after the environment check.
  return build(env, [&](ExpressionFactory& factory) {
    return factory.make_instance_reference(dravo::api::to_instance(instance));
  });
}

dravo_expr dravo_expr_make_contains(dravo_env env, dravo_expr interval) {
  return build(env, [&](ExpressionFactory& factory) {
    // The three contains builders share make_contains and differ only in the duration and name
    // they pass; this one passes a null duration and an empty name.
    return factory.make_contains(to_expr(interval), nullptr, "");
  });
}

dravo_expr dravo_expr_make_contains_with_label(dravo_env env, dravo_expr interval,
                                               const char* label) {
  return guard(dravo_expr{}, [&] {
    // The label is copied before build, so a null label fails through text_arg even when the
    // environment is bad.
    const std::string name = dravo::api::text_arg(label);
    return build(env, [&](ExpressionFactory& factory) {
      return factory.make_contains(to_expr(interval), nullptr, name);
    });
  });
}

dravo_expr dravo_expr_make_contains_with_duration(dravo_env env, dravo_expr interval,
                                                  dravo_expr duration) {
  return build(env, [&](ExpressionFactory& factory) {
    // Here both `interval` and `duration` are operand handles, so the unspecified argument order
    // decides which bad one is reported.
    return factory.make_contains(to_expr(interval), to_expr(duration), "");
  });
}

}  // extern "C"
