// Term construction of the korv layer. Integer operands beside real ones are
// converted to real, since Z3 wants both sides of arithmetic in one sort.

#include <cstring>

#include "korv/korv_internal.hpp"

using namespace dravo::korv;

namespace {

// Builds korv terms from Z3 ASTs. Each constructor checks the environment and its operands with
// usable, converts integer operands to real where a real is beside them, calls one Z3 constructor,
// and wraps the result with term_of; a Z3 error becomes the shared null error_term. binary and
// nary give the two-operand constructors one path, with nary adapting Z3's array-taking functions.
// The korv_term_is_* predicates return 0 for invalid input as well as for a no.
const korv_term error_term{nullptr, nullptr};

// The environment when it and every operand are usable; records why not.
Env* usable(korv_env handle, std::initializer_list<korv_term> operands) {
  // With an empty operand list only the handle is checked, as the constant constructors need.
  Env* env = env_of(handle);
  if (env == nullptr) return nullptr;
  for (const korv_term& operand : operands) {
    if (operand.repr == nullptr || operand.owner != env) {
      fail(*env, "Invalid term operand");
      return nullptr;
    }
  }
  return env;
}

bool is_int(Env& env, Z3_ast a) {
  return z3().get_sort_kind(env.ctx, z3().get_sort(env.ctx, a)) == Z3_INT_SORT;
}

bool is_real(Env& env, Z3_ast a) {
  return z3().get_sort_kind(env.ctx, z3().get_sort(env.ctx, a)) == Z3_REAL_SORT;
}

// Brings a and b to one numeric sort when they differ as integer and real.
void unify(Env& env, Z3_ast& a, Z3_ast& b) {
  // Only an int-real mismatch is changed; for example x:Int beside 1/2 becomes to_real(x). Equal
  // sorts, or Bool beside a number, pass unchanged and are left to Z3.
  if (is_int(env, a) && is_real(env, b))
    a = z3().mk_int2real(env.ctx, a);
  else if (is_real(env, a) && is_int(env, b))
    b = z3().mk_int2real(env.ctx, b);
}

template <typename Make>
korv_term binary(korv_env handle, korv_term x, korv_term y, Make make) {
  Env* env = usable(handle, {x, y});
  if (env == nullptr) return error_term;
  Z3_ast a = ast_of(x), b = ast_of(y);
  unify(*env, a, b);
  return term_of(*env, make(env->ctx, a, b));
}

template <typename Make>
korv_term nary(korv_env handle, korv_term x, korv_term y, Make make) {
  // make is captured by reference; this is sound because binary calls the lambda before nary
  // returns.
  return binary(handle, x, y, [&](Z3_context ctx, Z3_ast a, Z3_ast b) {
    Z3_ast operands[2] = {a, b};
    return make(ctx, 2, operands);
  });
}

}  // namespace

extern "C" {

korv_term korv_make_constant(korv_env handle, korv_decl declaration) {
  Env* env = usable(handle, {});
  if (env == nullptr) return error_term;
  if (declaration.repr == nullptr) {
    fail(*env, "Invalid declaration");
    return error_term;
  }
  // term_of records any error Z3 raises for applying the declaration to no arguments.
  return term_of(*env,
                 z3().mk_app(env->ctx, static_cast<Z3_func_decl>(declaration.repr), 0, nullptr));
}

korv_term korv_make_uf(korv_env handle, korv_decl declaration, const korv_term* arguments) {
  Env* env = usable(handle, {});
  if (env == nullptr) return error_term;
  if (declaration.repr == nullptr) {
    fail(*env, "Invalid declaration");
    return error_term;
  }
  auto decl = static_cast<Z3_func_decl>(declaration.repr);
  // The arity comes from the declaration, so arguments must hold at least that many terms.
  unsigned arity = z3().get_arity(env->ctx, decl);
  std::vector<Z3_ast> operands;
  for (unsigned i = 0; i < arity; ++i) {
    if (arguments == nullptr || arguments[i].repr == nullptr || arguments[i].owner != env) {
      fail(*env, "Invalid term operand");
      return error_term;
    }
    Z3_ast argument = ast_of(arguments[i]);
    Z3_sort expected = z3().get_domain(env->ctx, decl, i);
    // Only an integer passed to a real parameter is converted, as in f(3) for f: Real -> Bool; any
    // other mismatch is left to Z3.
    if (z3().get_sort_kind(env->ctx, expected) == Z3_REAL_SORT && is_int(*env, argument))
      argument = z3().mk_int2real(env->ctx, argument);
    operands.push_back(argument);
  }
  return term_of(*env, z3().mk_app(env->ctx, decl, arity, operands.data()));
}

korv_term korv_make_true(korv_env handle) {
  Env* env = usable(handle, {});
  return env == nullptr ? error_term : term_of(*env, z3().mk_true(env->ctx));
}

korv_term korv_make_false(korv_env handle) {
  Env* env = usable(handle, {});
  return env == nullptr ? error_term : term_of(*env, z3().mk_false(env->ctx));
}

korv_term korv_make_number(korv_env handle, const char* text) {
  Env* env = usable(handle, {});
  if (env == nullptr) return error_term;
  if (text == nullptr) {
    fail(*env, "Invalid numeral text");
    return error_term;
  }
  // A slash selects the real sort, as in "1/2". Any other text, including "0.5", is read against
  // the integer sort, and Z3 decides whether it is valid.
  Z3_sort sort = std::strchr(text, '/') != nullptr ? env->real.range : env->integer.range;
  return term_of(*env, z3().mk_numeral(env->ctx, text, sort));
}

korv_term korv_make_not(korv_env handle, korv_term a) {
  Env* env = usable(handle, {a});
  return env == nullptr ? error_term : term_of(*env, z3().mk_not(env->ctx, ast_of(a)));
}

korv_term korv_make_and(korv_env env, korv_term a, korv_term b) {
  return nary(env, a, b, z3().mk_and);
}

korv_term korv_make_or(korv_env env, korv_term a, korv_term b) {
  return nary(env, a, b, z3().mk_or);
}

korv_term korv_make_iff(korv_env env, korv_term a, korv_term b) {
  // mk_iff takes its two operands directly, so it goes through binary rather than nary.
  return binary(env, a, b, z3().mk_iff);
}

korv_term korv_make_equal(korv_env env, korv_term a, korv_term b) {
  return binary(env, a, b, z3().mk_eq);
}

korv_term korv_make_leq(korv_env env, korv_term a, korv_term b) {
  return binary(env, a, b, z3().mk_le);
}

korv_term korv_make_plus(korv_env env, korv_term a, korv_term b) {
  return nary(env, a, b, z3().mk_add);
}

korv_term korv_make_times(korv_env env, korv_term a, korv_term b) {
  return nary(env, a, b, z3().mk_mul);
}

korv_term korv_make_term_ite(korv_env handle, korv_term condition, korv_term then_term,
                             korv_term else_term) {
  Env* env = usable(handle, {condition, then_term, else_term});
  if (env == nullptr) return error_term;
  Z3_ast a = ast_of(then_term), b = ast_of(else_term);
  // Only the branches are unified; the condition is passed as it is.
  unify(*env, a, b);
  return term_of(*env, z3().mk_ite(env->ctx, ast_of(condition), a, b));
}

int korv_term_is_true(korv_env handle, korv_term term) {
  Env* env = usable(handle, {term});
  // Only a literal true counts; an undecided term or an invalid operand gives 0.
  return env != nullptr && z3().get_bool_value(env->ctx, ast_of(term)) == Z3_L_TRUE;
}

int korv_term_is_false(korv_env handle, korv_term term) {
  Env* env = usable(handle, {term});
  return env != nullptr && z3().get_bool_value(env->ctx, ast_of(term)) == Z3_L_FALSE;
}

int korv_term_is_number(korv_env handle, korv_term term) {
  Env* env = usable(handle, {term});
  return env != nullptr && z3().is_numeral_ast(env->ctx, ast_of(term));
}

// Takes no env handle: it uses the owner stored in the term. Only numerals have text, for example
// "1/2"; any other term gives null without recording a message.
char* korv_term_repr(korv_term term) {
  auto* env = static_cast<Env*>(term.owner);
  if (env == nullptr || term.repr == nullptr || !z3().is_numeral_ast(env->ctx, ast_of(term)))
    return nullptr;
  Z3_string text = z3().get_numeral_string(env->ctx, ast_of(term));
  if (failed(*env) || text == nullptr) return nullptr;
  // The copy is malloc'd by strdup; the caller releases it with korv_free.
  return strdup(text);
}

void korv_free(void* text) {
  free(text);
}

}  // extern "C"
