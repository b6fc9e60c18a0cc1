#pragma once

// The solver's functions, found when the layer first needs them. The
// library is loaded by the first environment (or version query), not when
// the process starts: a run that never solves pays nothing for its
// relocations and static initialisers. Private to src/korv.

#include <z3.h>

#include <string>

namespace dravo::korv {

// Every solver function the layer calls.
#define KORV_Z3_FUNCTIONS(X)     \
  X(del_config)                  \
  X(del_context)                 \
  X(get_arity)                   \
  X(get_bool_value)              \
  X(get_domain)                  \
  X(get_error_code)              \
  X(get_error_msg)               \
  X(get_full_version)            \
  X(get_numeral_string)          \
  X(get_sort)                    \
  X(get_sort_kind)               \
  X(is_numeral_ast)              \
  X(mk_add)                      \
  X(mk_and)                      \
  X(mk_app)                      \
  X(mk_bool_sort)                \
  X(mk_config)                   \
  X(mk_const)                    \
  X(mk_context)                  \
  X(mk_eq)                       \
  X(mk_false)                    \
  X(mk_func_decl)                \
  X(mk_gt)                       \
  X(mk_iff)                      \
  X(mk_int2real)                 \
  X(mk_int_sort)                 \
  X(mk_ite)                      \
  X(mk_le)                       \
  X(mk_lt)                       \
  X(mk_mul)                      \
  X(mk_not)                      \
  X(mk_numeral)                  \
  X(mk_optimize)                 \
  X(mk_or)                       \
  X(mk_params)                   \
  X(mk_real_sort)                \
  X(mk_solver)                   \
  X(mk_string_symbol)            \
  X(mk_true)                     \
  X(model_dec_ref)               \
  X(model_eval)                  \
  X(model_inc_ref)               \
  X(optimize_assert)             \
  X(optimize_assert_soft)        \
  X(optimize_check)              \
  X(optimize_dec_ref)            \
  X(optimize_get_model)          \
  X(optimize_get_reason_unknown) \
  X(optimize_inc_ref)            \
  X(optimize_maximize)           \
  X(optimize_minimize)           \
  X(optimize_pop)                \
  X(optimize_push)               \
  X(optimize_set_params)         \
  X(params_dec_ref)              \
  X(params_inc_ref)              \
  X(params_set_bool)             \
  X(params_set_symbol)           \
  X(set_error_handler)           \
  X(set_param_value)             \
  X(solver_assert)               \
  X(solver_check_assumptions)    \
  X(solver_dec_ref)              \
  X(solver_get_model)            \
  X(solver_get_reason_unknown)   \
  X(solver_inc_ref)              \
  X(solver_pop)                  \
  X(solver_push)                 \
  X(solver_set_params)

// One pointer per function, named as the function without its prefix.
struct Z3Functions {
#define KORV_Z3_POINTER(name) decltype(&::Z3_##name) name = nullptr;
  KORV_Z3_FUNCTIONS(KORV_Z3_POINTER)
#undef KORV_Z3_POINTER
};

// The functions, loading the library at the first call (once, whatever the
// threads); null when it cannot be loaded or lacks one of them.
const Z3Functions* load_z3();
// Why load_z3 gives null; empty when it does not.
const std::string& z3_load_error();

// The functions, once an environment exists (so the library was loaded).
const Z3Functions& z3();

}  // namespace dravo::korv
