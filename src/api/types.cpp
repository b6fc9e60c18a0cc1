// Type functions: the Boolean, integer and rational types of an environment,
// and the questions asked of any type (kind, name, bounds, finiteness,
// identity).

#include <memory>
#include <stdexcept>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/environment.hpp"
#include "core/numbers.hpp"
#include "dravo/api/dravo.h"
#include "model/builtin_types.hpp"
#include "model/model_factory.hpp"

using dravo::api::guard;
using dravo::api::kFailure;
using dravo::api::make_type_handle;
using dravo::api::to_env;
using dravo::api::to_type;
using dravo::model::IntegerTypeBase;
using dravo::model::ModelFactory;
using dravo::model::RationalTypeBase;
using dravo::model::TypeBase;

namespace {

template <typename Make>
dravo_type make_type(dravo_env env, Make make) {
  // Every type constructor goes through this: the lambda gets the environment's model factory, its
  // result is wrapped in a type handle, and an empty handle is the fallback.
  return guard(dravo_type{}, [&] { return make_type_handle(make(*to_env(env).model_factory)); });
}

// A float bound at the exact binary value of the float.
dravo::rational exact(float bound) {
  // A float widens to double without loss, so for example 0.1f becomes the rational of
  // 0.100000001490116119384765625, not 1/10.
  return dravo::rational(static_cast<double>(bound));
}

template <typename Answer>
int ask_type(dravo_type type, Answer answer) {
  // Maps the answer to 1 or 0, so kFailure is left to mean an error.
  return guard(kFailure, [&] { return answer(*to_type(type)) ? 1 : 0; });
}

// Whether a numeric type has the bound; false for every other kind.
bool has_bound(const TypeBase& type, bool lower) {
  // The two numeric kinds have separate base classes, so each is checked and cast on its own;
  // Boolean and user types report no bound.
  if (type.is_integer()) {
    const auto& numeric = static_cast<const IntegerTypeBase&>(type);
    return lower ? numeric.has_lower_bound() : numeric.has_upper_bound();
  }
  if (type.is_rational()) {
    const auto& numeric = static_cast<const RationalTypeBase&>(type);
    return lower ? numeric.has_lower_bound() : numeric.has_upper_bound();
  }
  return false;
}

// The bound getters report a wrong kind with a text of their own, without a
// class name, and write nothing when they fail.
int integer_bound(dravo_type type, bool lower, long* out) {
  return guard(kFailure, [&] {
    std::shared_ptr<TypeBase> base = to_type(type);
    // The kind is checked before the static_cast, since casting a type of another kind to
    // IntegerTypeBase would be undefined behaviour.
    if (!base->is_integer()) throw std::invalid_argument("The given type is not an integer!");
    const auto& numeric = static_cast<const IntegerTypeBase&>(*base);
    *out = static_cast<long>(lower ? numeric.lower_bound() : numeric.upper_bound());
    return 0;
  });
}

int rational_bound(dravo_type type, bool lower, long* numerator, long* denominator) {
  return guard(kFailure, [&] {
    std::shared_ptr<TypeBase> base = to_type(type);
    if (!base->is_rational()) throw std::invalid_argument("The given type is not an rational!");
    const auto& numeric = static_cast<const RationalTypeBase&>(*base);
    const dravo::rational& bound = lower ? numeric.lower_bound() : numeric.upper_bound();
    // Both parts are converted before either pointer is written, so a throw cannot leave one
    // output set and the other not; a bound of 3/4 writes 3 and 4.
    const long top = static_cast<long>(bound.numerator());
    const long bottom = static_cast<long>(bound.denominator());
    *numerator = top;
    *denominator = bottom;
    return 0;
  });
}

}  // namespace

extern "C" {

dravo_type dravo_boolean_type(dravo_env env) {
  return make_type(env, [](ModelFactory& factory) { return factory.make_boolean_type(); });
}

dravo_type dravo_integer_type(dravo_env env) {
  return make_type(env, [](ModelFactory& factory) { return factory.make_integer_type(); });
}

dravo_type dravo_integer_type_lb(dravo_env env, int lower_bound) {
  // The bool says which side the single bound is on: true makes it a lower bound.
  return make_type(
      env, [&](ModelFactory& factory) { return factory.make_integer_type(lower_bound, true); });
}

dravo_type dravo_integer_type_ub(dravo_env env, int upper_bound) {
  // false makes the single bound an upper bound.
  return make_type(
      env, [&](ModelFactory& factory) { return factory.make_integer_type(upper_bound, false); });
}

dravo_type dravo_integer_type_lub(dravo_env env, int lower_bound, int upper_bound) {
  return make_type(env, [&](ModelFactory& factory) {
    // Explicit dravo::integer values select the lower-and-upper form rather than the (bound, bool)
    // form used above.
    return factory.make_integer_type(dravo::integer(lower_bound), dravo::integer(upper_bound));
  });
}

dravo_type dravo_rational_type(dravo_env env) {
  return make_type(env, [](ModelFactory& factory) { return factory.make_rational_type(); });
}

dravo_type dravo_rational_type_lb(dravo_env env, float lower_bound) {
  return make_type(env, [&](ModelFactory& factory) {
    // true marks the bound as lower; the float goes through exact() first.
    return factory.make_rational_type(exact(lower_bound), true);
  });
}

dravo_type dravo_rational_type_ub(dravo_env env, float upper_bound) {
  return make_type(env, [&](ModelFactory& factory) {
    return factory.make_rational_type(exact(upper_bound), false);
  });
}

dravo_type dravo_rational_type_lub(dravo_env env, float lower_bound, float upper_bound) {
  return make_type(env, [&](ModelFactory& factory) {
    // Two rationals select the lower-and-upper form; each float is made exact separately.
    return factory.make_rational_type(exact(lower_bound), exact(upper_bound));
  });
}

const char* dravo_type_get_name(dravo_type type) {
  return guard(static_cast<const char*>(nullptr),
               [&] { return to_type(type)->reference_name().c_str(); });
}

int dravo_type_is_finite_domain(dravo_type type) {
  // Like the other questions below, this gives 1 or 0 from the type's own answer, and kFailure
  // only when the handle cannot be read.
  return ask_type(type, [](const TypeBase& base) { return base.is_finite_domain(); });
}

int dravo_type_is_boolean(dravo_type type) {
  return ask_type(type, [](const TypeBase& base) { return base.is_boolean(); });
}

int dravo_type_is_integer(dravo_type type) {
  return ask_type(type, [](const TypeBase& base) { return base.is_integer(); });
}

int dravo_type_is_rational(dravo_type type) {
  return ask_type(type, [](const TypeBase& base) { return base.is_rational(); });
}

int dravo_type_is_user(dravo_type type) {
  return ask_type(type, [](const TypeBase& base) { return base.is_user_defined(); });
}

int dravo_type_has_lower_bound(dravo_type type) {
  // Goes through has_bound, so a Boolean or user type gives 0 rather than kFailure.
  return ask_type(type, [](const TypeBase& base) { return has_bound(base, true); });
}

int dravo_type_has_upper_bound(dravo_type type) {
  return ask_type(type, [](const TypeBase& base) { return has_bound(base, false); });
}

int dravo_type_get_integer_lower_bound(dravo_type type, long* bound) {
  // Writes the bound into *bound and returns 0; a type that is not an integer gives kFailure and
  // leaves *bound untouched.
  return integer_bound(type, true, bound);
}

int dravo_type_get_integer_upper_bound(dravo_type type, long* bound) {
  return integer_bound(type, false, bound);
}

int dravo_type_get_rational_lower_bound(dravo_type type, long* numerator, long* denominator) {
  // A rational bound comes back as a numerator and denominator pair, for example 5/2 as 5 and 2.
  return rational_bound(type, true, numerator, denominator);
}

int dravo_type_get_rational_upper_bound(dravo_type type, long* numerator, long* denominator) {
  return rational_bound(type, false, numerator, denominator);
}

unsigned int dravo_type_get_hash(dravo_type type) {
  // The hash is taken from the object's address, matching the identity test of
  // dravo_type_equality.
  return guard(dravo::api::kHashFailure,
               [&] { return dravo::api::address_hash(to_type(type).get()); });
}

int dravo_type_equality(dravo_type a, dravo_type b) {
  // Compares the shared pointers, so two types are equal only when they are the same object, not
  // when they merely have the same name or bounds.
  return guard(kFailure, [&] { return to_type(a) == to_type(b) ? 1 : 0; });
}

}  // extern "C"
