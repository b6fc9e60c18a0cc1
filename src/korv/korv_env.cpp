// Configurations, environments, sorts and declarations of the korv layer.

#include <cstdlib>
#include <cstring>
#include <new>

#include "korv/korv_internal.hpp"

using namespace dravo::korv;

namespace dravo::korv {

// Holds the configuration and environment lifecycle of the korv layer, plus its sort and
// declaration handles. A Config collects options from korv_set_option, and create reads it once to
// build an Env. The Env's Z3 context has no error handler, so errors surface only through failed,
// which copies the context's error into Env::error for korv_last_error_message. Each Env gets
// either a solver or an optimize object, never both, together with the three base sorts. Function
// types are Signature records kept inside the Env, and korv_declare_function turns one into a Z3
// declaration.
bool failed(Env& env) {
  Z3_error_code code = z3().get_error_code(env.ctx);
  if (code == Z3_OK) return false;
  const char* text = z3().get_error_msg(env.ctx, code);
  // The message is copied into the std::string, so it outlives later Z3 calls; a null message
  // falls back to a fixed text so that a failing call never leaves an older message in place.
  env.error = text != nullptr ? text : "unknown solver error";
  return true;
}

// Overwrites any earlier message: only the most recent failure is kept.
void fail(Env& env, const std::string& message) {
  env.error = message;
}

// The Env is stored as the term's owner, which the other entry points compare to reject terms of
// another environment. The error check comes before the null test, so a Z3 failure is recorded
// even when the call still produced an AST.
korv_term term_of(Env& env, Z3_ast ast) {
  // Both fields are null on failure; callers test repr.
  if (failed(env) || ast == nullptr) return korv_term{nullptr, nullptr};
  return korv_term{ast, &env};
}

}  // namespace dravo::korv

namespace {

Config* config_of(korv_config config) {
  return static_cast<Config*>(config.repr);
}

// "n" or "n/d" with decimal digits, n and d not zero.
bool is_positive_numeral(const char* text) {
  // Only the first slash splits the text, so any second slash falls in the denominator and fails
  // the digit test. For example "3/4" passes, while "0/4", "3/", "-1" and "1.5" fail.
  const char* slash = std::strchr(text, '/');
  auto digits = [](const char* from, const char* to) {
    if (from == to) return false;
    bool nonzero = false;
    for (const char* c = from; c != to; ++c) {
      if (*c < '0' || *c > '9') return false;
      // Rejects all-zero runs such as "00" while accepting leading zeros as in "01".
      nonzero = nonzero || *c != '0';
    }
    return nonzero;
  };
  const char* end = text + std::strlen(text);
  return slash == nullptr ? digits(text, end) : digits(text, slash) && digits(slash + 1, end);
}

// Bounds the infinitesimal of strict bounds in every model: a private
// variable strictly between 0 and twice the margin keeps Z3's choice of it
// at most the margin, whichever bound the variable sits at.
void pin_epsilon(Env& env, const std::string& epsilon) {
  Z3_sort real = z3().mk_real_sort(env.ctx);
  Z3_ast margin = z3().mk_numeral(env.ctx, epsilon.c_str(), real);
  Z3_ast two = z3().mk_numeral(env.ctx, "2", real);
  // With epsilon "1/100" the factors give the bound 2 × 1/100, so the pin lies strictly between 0
  // and 1/50.
  Z3_ast factors[2] = {two, margin};
  Z3_ast pin = z3().mk_const(env.ctx, z3().mk_string_symbol(env.ctx, "korv!epsilon"), real);
  // Asserted at creation, before any backtrack point exists, so no later pop can remove it.
  z3().optimize_assert(env.ctx, env.optimize,
                       z3().mk_gt(env.ctx, pin, z3().mk_numeral(env.ctx, "0", real)));
  z3().optimize_assert(env.ctx, env.optimize,
                       z3().mk_lt(env.ctx, pin, z3().mk_mul(env.ctx, 2, factors)));
}

// Serves korv_create_env (optimizing false) and korv_create_opt_env (true). It returns a null
// handle when the config is null, the library cannot be loaded (korv_library_error tells why) or
// allocation fails.
korv_env create(korv_config handle, bool optimizing) {
  Config* config = config_of(handle);
  if (config == nullptr || load_z3() == nullptr) return korv_env{nullptr};
  Env* env = new (std::nothrow) Env();
  if (env == nullptr) return korv_env{nullptr};
  Z3_config z3_config = z3().mk_config();
  z3().set_param_value(z3_config, "model", config->model_generation ? "true" : "false");
  env->ctx = z3().mk_context(z3_config);
  // The Z3 config is needed only to make the context, so it is deleted right away.
  z3().del_config(z3_config);
  // The default handler prints and exits; without one errors are only recorded.
  z3().set_error_handler(env->ctx, nullptr);
  Z3_params params = z3().mk_params(env->ctx);
  // The params object is reference-counted: it is held here and released once the solver or
  // optimizer has been given it.
  z3().params_inc_ref(env->ctx, params);
  // Z3 would take SIGINT for itself during a check and answer "unknown";
  // an interrupt is the process's to handle (it ends the command line).
  z3().params_set_bool(env->ctx, params, z3().mk_string_symbol(env->ctx, "ctrl_c"), false);
  if (optimizing) {
    env->optimize = z3().mk_optimize(env->ctx);
    z3().optimize_inc_ref(env->ctx, env->optimize);
    // The priority is one of lex, box or pareto, as korv_set_option enforces; the default is lex.
    z3().params_set_symbol(env->ctx, params, z3().mk_string_symbol(env->ctx, "priority"),
                           z3().mk_string_symbol(env->ctx, config->priority.c_str()));
    z3().optimize_set_params(env->ctx, env->optimize, params);
    // Only optimising environments pin epsilon; a plain solver gets no such assertion.
    if (!config->epsilon.empty()) pin_epsilon(*env, config->epsilon);
  } else {
    env->solver = z3().mk_solver(env->ctx);
    z3().solver_inc_ref(env->ctx, env->solver);
    z3().solver_set_params(env->ctx, env->solver, params);
  }
  z3().params_dec_ref(env->ctx, params);
  // The base sorts live in the Env so the korv_get_*_type functions can hand out their addresses.
  // Their empty domain marks them as non-function sorts.
  env->boolean.range = z3().mk_bool_sort(env->ctx);
  env->real.range = z3().mk_real_sort(env->ctx);
  env->integer.range = z3().mk_int_sort(env->ctx);
  return korv_env{env};
}

}  // namespace

extern "C" {

// Defaults are model generation on, priority lex and no epsilon. A failed allocation yields a null
// handle, which korv_set_option and create reject.
korv_config korv_create_config(void) {
  return korv_config{new (std::nothrow) Config()};
}

// Returns 0 when the name is known and the value valid, otherwise -1 with the config unchanged.
// Names and values must match exactly, including case.
int korv_set_option(korv_config handle, const char* name, const char* value) {
  Config* config = config_of(handle);
  if (config == nullptr || name == nullptr || value == nullptr) return -1;
  if (std::strcmp(name, "model_generation") == 0) {
    if (std::strcmp(value, "true") != 0 && std::strcmp(value, "false") != 0) return -1;
    config->model_generation = std::strcmp(value, "true") == 0;
    return 0;
  }
  // A value such as "1/100" takes effect only for optimising environments created afterwards,
  // since create reads the config once.
  if (std::strcmp(name, "opt.epsilon") == 0) {
    if (!is_positive_numeral(value)) return -1;
    config->epsilon = value;
    return 0;
  }
  if (std::strcmp(name, "opt.priority") == 0) {
    if (std::strcmp(value, "lex") != 0 && std::strcmp(value, "box") != 0 &&
        std::strcmp(value, "pareto") != 0)
      return -1;
    config->priority = value;
    return 0;
  }
  return -1;
}

void korv_destroy_config(korv_config config) {
  delete config_of(config);
}

korv_env korv_create_env(korv_config config) {
  return create(config, false);
}

korv_env korv_create_opt_env(korv_config config) {
  return create(config, true);
}

// Releases the references the Env holds before deleting the context they belong to. Terms and type
// handles of this env point into it and must not be used afterwards.
void korv_destroy_env(korv_env handle) {
  Env* env = env_of(handle);
  if (env == nullptr) return;
  if (env->model != nullptr) z3().model_dec_ref(env->ctx, env->model);
  if (env->solver != nullptr) z3().solver_dec_ref(env->ctx, env->solver);
  if (env->optimize != nullptr) z3().optimize_dec_ref(env->ctx, env->optimize);
  z3().del_context(env->ctx);
  delete env;
}

// Loads the library on first use; if loading fails, it returns a fixed text rather than null.
const char* korv_get_version(void) {
  return load_z3() != nullptr ? z3().get_full_version() : "unavailable";
}

const char* korv_library_error(void) {
  // The string is process-wide, so the pointer stays valid; it is empty when loading succeeded.
  return z3_load_error().c_str();
}

// The pointer is valid until the env's next recorded error or its destruction; before any failure
// it is an empty string.
const char* korv_last_error_message(korv_env handle) {
  Env* env = env_of(handle);
  return env == nullptr ? "Invalid environment" : env->error.c_str();
}

korv_type korv_get_bool_type(korv_env env) {
  // Points at Env::boolean, so the handle lives as long as the env.
  return korv_type{env.repr == nullptr ? nullptr : &env_of(env)->boolean};
}

korv_type korv_get_rational_type(korv_env env) {
  return korv_type{env.repr == nullptr ? nullptr : &env_of(env)->real};
}

korv_type korv_get_integer_type(korv_env env) {
  return korv_type{env.repr == nullptr ? nullptr : &env_of(env)->integer};
}

// Each call appends a fresh Signature, and equal signatures are not shared. A deque's push_back
// keeps earlier elements in place, so older korv_type handles stay valid. For example, arguments
// (Int, Real) with result Bool give domain {int, real} and range bool.
korv_type korv_get_function_type(korv_env handle, const korv_type* arguments, size_t count,
                                 korv_type result) {
  Env* env = env_of(handle);
  if (env == nullptr) return korv_type{nullptr};
  auto* range = static_cast<Signature*>(result.repr);
  // Arguments and result must be base sorts (empty domain), because Z3 has no sort for a function.
  if (range == nullptr || !range->domain.empty() || (count > 0 && arguments == nullptr)) {
    fail(*env, "Invalid sort in a function type");
    return korv_type{nullptr};
  }
  Signature signature;
  signature.range = range->range;
  for (size_t i = 0; i < count; ++i) {
    auto* argument = static_cast<Signature*>(arguments[i].repr);
    if (argument == nullptr || !argument->domain.empty()) {
      fail(*env, "Invalid sort in a function type");
      return korv_type{nullptr};
    }
    signature.domain.push_back(argument->range);
  }
  env->functions.push_back(std::move(signature));
  return korv_type{&env->functions.back()};
}

// A signature with empty domain declares a constant for korv_make_constant. The returned handle is
// the Z3 declaration itself.
korv_decl korv_declare_function(korv_env handle, const char* name, korv_type type) {
  Env* env = env_of(handle);
  if (env == nullptr) return korv_decl{nullptr};
  auto* signature = static_cast<Signature*>(type.repr);
  if (signature == nullptr || name == nullptr) {
    fail(*env, "Invalid name or sort in a declaration");
    return korv_decl{nullptr};
  }
  Z3_func_decl decl = z3().mk_func_decl(env->ctx, z3().mk_string_symbol(env->ctx, name),
                                        static_cast<unsigned>(signature->domain.size()),
                                        signature->domain.data(), signature->range);
  // A Z3 error, such as a bad name, gives a null declaration with the reason recorded.
  if (failed(*env)) return korv_decl{nullptr};
  return korv_decl{decl};
}

}  // extern "C"
