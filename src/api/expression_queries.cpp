// Expression queries: kind tests, constant values, the model objects that
// references name, children, text and identity, and the two vectors lent to
// a simulated-effect callback.

#include <cstdint>
#include <sstream>
#include <vector>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/environment.hpp"
#include "core/numbers.hpp"
#include "dravo/api/dravo.h"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"

using dravo::Node;
using dravo::api::guard;
using dravo::api::kFailure;
using dravo::api::to_env;
using dravo::api::to_expr;
using dravo::model::ExpressionFactory;

namespace {

// The factory of the environment and the node, both checked.
template <typename Query>
auto ask(dravo_env env, dravo_expr e, Query query) {
  // The environment is converted before the node, so a call with both handles bad reports the
  // environment.
  ExpressionFactory& factory = to_env(env).expression_factory;
  return query(factory, to_expr(e));
}

}  // namespace

// The result is 1 or 0, or -1 on failure; -1 is also nonzero, so a caller testing for truth must
// compare with 1.
#define DRAVO_KIND_TEST(kind)                                                                   \
  int dravo_expr_is_##kind(dravo_env env, dravo_expr e) {                                       \
    return guard(kFailure, [&] {                                                                \
      return ask(env, e, [](ExpressionFactory& f, Node* n) { return f.is_##kind(n); }) ? 1 : 0; \
    });                                                                                         \
  }

// dravo_expr_get_<object>: the model object behind a reference, in a new
// holder of the handle kind `kind`.
#define DRAVO_OBJECT_GETTER(object, kind, accessor)                                  \
  dravo_##kind dravo_expr_get_##object(dravo_env env, dravo_expr e) {                \
    return guard(dravo_##kind{}, [&] {                                               \
      return dravo::api::make_##kind##_handle(                                       \
          ask(env, e, [](ExpressionFactory& f, Node* n) { return f.accessor(n); })); \
    });                                                                              \
  }

extern "C" {

// The operator names and, or, not are tokens of their own to the formatter.
// clang-format off
DRAVO_KIND_TEST(or)
DRAVO_KIND_TEST(and)
DRAVO_KIND_TEST(not)
DRAVO_KIND_TEST(imply)
DRAVO_KIND_TEST(iff)
DRAVO_KIND_TEST(equals)
DRAVO_KIND_TEST(lt)
DRAVO_KIND_TEST(le)
DRAVO_KIND_TEST(gt)
DRAVO_KIND_TEST(ge)
DRAVO_KIND_TEST(times)
DRAVO_KIND_TEST(plus)
DRAVO_KIND_TEST(div)
DRAVO_KIND_TEST(minus)
DRAVO_KIND_TEST(assign)
DRAVO_KIND_TEST(in_assign)
DRAVO_KIND_TEST(open_interval)
DRAVO_KIND_TEST(closed_interval)
DRAVO_KIND_TEST(left_open_interval)
DRAVO_KIND_TEST(right_open_interval)
DRAVO_KIND_TEST(point_interval)
DRAVO_KIND_TEST(temporal_expression)
DRAVO_KIND_TEST(start_anchor)
DRAVO_KIND_TEST(end_anchor)
DRAVO_KIND_TEST(duration_anchor)
DRAVO_KIND_TEST(boolean_constant)
DRAVO_KIND_TEST(rational_constant)
DRAVO_KIND_TEST(integer_constant)
DRAVO_KIND_TEST(fluent_reference)
DRAVO_KIND_TEST(constant_reference)
DRAVO_KIND_TEST(parameter_reference)
DRAVO_KIND_TEST(instance_reference)
DRAVO_KIND_TEST(contains)
// clang-format on

DRAVO_OBJECT_GETTER(fluent, fluent, get_fluent_from_reference)
DRAVO_OBJECT_GETTER(constant, constant, get_constant_from_reference)
DRAVO_OBJECT_GETTER(parameter, param, get_parameter_from_reference)
DRAVO_OBJECT_GETTER(instance, instance, get_instance_from_reference)

int dravo_expr_get_boolean_constant(dravo_env env, dravo_expr e) {
  return guard(kFailure, [&] {
    // This follows the same 1, 0 or -1 convention as the kind tests.
    return ask(env, e, [](ExpressionFactory& f, Node* n) { return f.get_boolean_constant(n); }) ? 1
                                                                                                : 0;
  });
}

// Values beyond 64 bits saturate; nothing is written on failure.
int dravo_expr_get_rational_constant(dravo_env env, dravo_expr e, long* numerator,
                                     long* denominator) {
  return guard(kFailure, [&] {
    const dravo::rational& value =
        ask(env, e, [](ExpressionFactory& f, Node* n) -> const dravo::rational& {
          return f.get_rational_constant(n);
        });
    // Both conversions finish before either output is written, so if the second throws, both
    // outputs keep their old values.
    const long top = static_cast<long>(value.numerator());
    const long bottom = static_cast<long>(value.denominator());
    *numerator = top;
    *denominator = bottom;
    return 0;
  });
}

int dravo_expr_get_integer_constant(dravo_env env, dravo_expr e, long* value) {
  // The output is assigned only after ask returns, so a bad handle or a non-integer node leaves
  // *value unchanged.
  return guard(kFailure, [&] {
    *value =
        static_cast<long>(ask(env, e, [](ExpressionFactory& f, Node* n) -> const dravo::integer& {
          return f.get_integer_constant(n);
        }));
    return 0;
  });
}

char* dravo_expr_get_anml(dravo_expr e) {
  return guard(static_cast<char*>(nullptr), [&] {
    std::ostringstream text;
    text << dravo::print_expression(to_expr(e));
    // The text is a strdup copy that the caller releases with free; null is returned on failure.
    return dravo::api::heap_text(text.str());
  });
}

// Node identity is structural equality; an error object hashes to 0.
unsigned int dravo_expr_get_hash(dravo_expr e) {
  // Only repr is read, so the call never fails and never touches the last error message.
  return dravo::api::address_hash(e.repr);
}

int dravo_expr_equality(dravo_expr a, dravo_expr b) {
  // Pointers are compared without converting the handles, so two error objects compare equal and
  // give 1.
  return a.repr == b.repr ? 1 : 0;
}

int dravo_expr_get_arity(dravo_expr e) {
  // The node's child count is returned as an int.
  return guard(kFailure, [&] { return static_cast<int>(to_expr(e)->n); });
}

dravo_expr dravo_expr_get_child(dravo_expr e, unsigned int index) {
  return guard(dravo_expr{}, [&] {
    Node* node = to_expr(e);
    // The message has the same text as checked vector access: index 2 on a node with n equal to 2
    // reports "__n (which is 2) >= this->size() (which is 2)".
    if (index >= node->n) dravo::api::throw_out_of_range(index, node->n);
    return dravo::api::make_expr_handle(node->children[index]);
  });
}

int dravo_vector_add_expr(dravo_vector_expr vector, dravo_expr e) {
  return guard(kFailure, [&] {
    // The expression is converted before the vector is touched, so a bad expression leaves the
    // vector unchanged.
    Node* node = to_expr(e);
    dravo::api::to_vector_expr(vector).push_back(node);
    return 0;
  });
}

dravo_expr dravo_vector_get_expr(dravo_vector_expr vector, unsigned int index) {
  return guard(dravo_expr{}, [&] {
    // at throws for an index past the end, which gives the error object and the vector text of
    // throw_out_of_range.
    return dravo::api::make_expr_handle(dravo::api::to_vector_expr(vector).at(index));
  });
}

}  // extern "C"
