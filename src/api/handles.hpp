#pragma once

// Conversions between the C handles and the library objects: the one place
// that knows what a handle's `repr` points to and that checks a handle before
// use. Per kind X:
//   to_X(handle)          the library object, or InternalError
//                         "Error-object passed to deref function" for an
//                         error object (null `repr`, or an empty holder);
//   make_X_handle(object) a new handle owning what the kind owns;
//   release(handle)       frees what the handle owns (destroy functions).
//
// Kinds:
//   env                   `repr` is the Environment itself, owned by the handle.
//   expr                  `repr` is the Node, owned by the environment.
//   15 holder kinds       `repr` is a Holder: one shared reference per handle.
//   8 iterator kinds      `repr` is a Cursor over a container of its owner.
//   3 view kinds          `repr` points to library data lent to a callback
//                         (null in a view made by the caller, which fails
//                         like an error object); never released here.

#include <memory>
#include <utility>
#include <vector>

#include "dravo/api/dravo.h"

namespace dravo {
class Environment;
struct Node;
class SearchState;
class TimeTriggeredPlan;
class TimeTriggeredStep;
class POTPlan;
class POTStep;
namespace model {
class ActionImpl;
class TypeBase;
class ProblemInstanceImpl;
class FluentImpl;
class ConstantImpl;
class FunctionValueImpl;
class ParameterImpl;
class InstanceImpl;
struct SimulatedEffectImpl;
class UserTypeImpl;
}  // namespace model
namespace tp::ftp {
class RLSimulator;
template <typename Value>
class SearchState;
}  // namespace tp::ftp
}  // namespace dravo

namespace dravo::api {

// Throws InternalError "Error-object passed to deref function".
[[noreturn]] void throw_error_object();

// One shared reference to a library object. An empty holder is not an error
// object by its `repr`, but it fails every dereference.
template <typename T>
struct Holder {
  std::shared_ptr<T> ref;
};

// Base of every iteration cursor, so that the destroy functions can free any
// cursor without knowing the container it walks.
class Cursor {
 public:
  virtual ~Cursor() = default;
};

// --- environment ---------------------------------------------------------

inline Environment& to_env(dravo_env handle) {
  if (handle.repr == nullptr) throw_error_object();
  return *static_cast<Environment*>(handle.repr);
}
inline dravo_env make_env_handle(Environment* env) {
  return dravo_env{env};
}
void release(dravo_env handle);

// --- expressions ---------------------------------------------------------

inline Node* to_expr(dravo_expr handle) {
  if (handle.repr == nullptr) throw_error_object();
  return static_cast<Node*>(handle.repr);
}
inline dravo_expr make_expr_handle(Node* node) {
  return dravo_expr{node};
}

// --- holders -------------------------------------------------------------

#define DRAVO_HOLDER_KIND(kind, Object)                                      \
  inline std::shared_ptr<Object> to_##kind(dravo_##kind handle) {            \
    auto* holder = static_cast<Holder<Object>*>(handle.repr);                \
    if (holder == nullptr || !holder->ref) throw_error_object();             \
    return holder->ref;                                                      \
  }                                                                          \
  inline dravo_##kind make_##kind##_handle(std::shared_ptr<Object> object) { \
    return dravo_##kind{new Holder<Object>{std::move(object)}};              \
  }                                                                          \
  inline bool holds_nothing(dravo_##kind handle) {                           \
    auto* holder = static_cast<Holder<Object>*>(handle.repr);                \
    return holder == nullptr || !holder->ref;                                \
  }                                                                          \
  inline void release(dravo_##kind handle) {                                 \
    delete static_cast<Holder<Object>*>(handle.repr);                        \
  }

DRAVO_HOLDER_KIND(action, model::ActionImpl)
DRAVO_HOLDER_KIND(type, model::TypeBase)
DRAVO_HOLDER_KIND(problem, model::ProblemInstanceImpl)
DRAVO_HOLDER_KIND(fluent, model::FluentImpl)
DRAVO_HOLDER_KIND(constant, model::ConstantImpl)
DRAVO_HOLDER_KIND(function_value, model::FunctionValueImpl)
DRAVO_HOLDER_KIND(param, model::ParameterImpl)
DRAVO_HOLDER_KIND(instance, model::InstanceImpl)
DRAVO_HOLDER_KIND(simulated_effect, model::SimulatedEffectImpl)
DRAVO_HOLDER_KIND(ttplan, TimeTriggeredPlan)
DRAVO_HOLDER_KIND(ttplan_step, TimeTriggeredStep)
DRAVO_HOLDER_KIND(potplan, POTPlan)
DRAVO_HOLDER_KIND(potplan_step, POTStep)
DRAVO_HOLDER_KIND(simulator, tp::ftp::RLSimulator)
DRAVO_HOLDER_KIND(state, tp::ftp::SearchState<double>)

#undef DRAVO_HOLDER_KIND

// The user type a type handle holds; InvalidParameterError "The given type is
// not a user type: <name>" for a type of another kind, which must not be used
// as a scope.
std::shared_ptr<model::UserTypeImpl> to_user_type(dravo_type handle);

// --- iteration cursors ---------------------------------------------------
// to_X<C>(handle), or to_cursor<C>(handle) for any iterator kind, gives the
// cursor as its concrete class C (a Cursor).

#define DRAVO_CURSOR_KIND(kind)                                              \
  template <typename C>                                                      \
  C& to_##kind(dravo_##kind handle) {                                        \
    if (handle.repr == nullptr) throw_error_object();                        \
    return static_cast<C&>(*static_cast<Cursor*>(handle.repr));              \
  }                                                                          \
  template <typename C>                                                      \
  C& to_cursor(dravo_##kind handle) {                                        \
    return to_##kind<C>(handle);                                             \
  }                                                                          \
  inline dravo_##kind make_##kind##_handle(std::unique_ptr<Cursor> cursor) { \
    return dravo_##kind{cursor.release()};                                   \
  }                                                                          \
  inline void release(dravo_##kind handle) {                                 \
    delete static_cast<Cursor*>(handle.repr);                                \
  }

DRAVO_CURSOR_KIND(action_iter)
DRAVO_CURSOR_KIND(fluent_iter)
DRAVO_CURSOR_KIND(constant_iter)
DRAVO_CURSOR_KIND(param_iter)
DRAVO_CURSOR_KIND(instance_iter)
DRAVO_CURSOR_KIND(expr_iter)
DRAVO_CURSOR_KIND(ttplan_step_iter)
DRAVO_CURSOR_KIND(potplan_step_iter)

#undef DRAVO_CURSOR_KIND

// --- callback views ------------------------------------------------------
// Made by the library for the duration of one callback. A view the caller
// made itself holds no data and fails like an error object.

inline std::vector<Node*>& to_vector_expr(dravo_vector_expr handle) {
  if (handle.repr == nullptr) throw_error_object();
  return *static_cast<std::vector<Node*>*>(handle.repr);
}
inline dravo_vector_expr make_vector_expr_handle(std::vector<Node*>& values) {
  return dravo_vector_expr{&values};
}
inline SearchState& to_classical_state(dravo_classical_state handle) {
  if (handle.repr == nullptr) throw_error_object();
  return *static_cast<SearchState*>(handle.repr);
}
inline dravo_classical_state make_classical_state_handle(SearchState& state) {
  return dravo_classical_state{&state};
}
// The interpretation is the planner's fluent index (ground fluent to position
// in the state's values); its map type is the planner's to name.
template <typename FluentIndex>
FluentIndex& to_interpretation(dravo_interpretation handle) {
  if (handle.repr == nullptr) throw_error_object();
  return *static_cast<FluentIndex*>(handle.repr);
}
template <typename FluentIndex>
dravo_interpretation make_interpretation_handle(FluentIndex& index) {
  return dravo_interpretation{&index};
}

}  // namespace dravo::api
