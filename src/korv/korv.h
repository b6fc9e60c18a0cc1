/* korv: a small C layer over Z3's C API that gives the SMT adapter exactly the
   operations it needs (configurations, environments, sorts, declarations,
   terms, assertions, soft assertions, objectives, solving, model values).

   Conventions:
   - Every handle is a small struct passed by value. A handle whose `repr` is
     null is the error form: the call failed and korv_last_error_message of
     the environment says why. Functions returning int give 0 on success and a
     non-zero value on failure, except korv_solve and
     korv_solve_with_assumptions: 1 satisfiable, 0 unsatisfiable, -1 unknown.
   - Errors never end the process: Z3's exiting error handler is replaced on
     every context.
   - An unknown answer leaves the reason in korv_last_error_message: Z3's
     own ("incomplete", "timeout", ...) or the layer's failure.
   - Solving leaves signals alone: Z3 does not take SIGINT during a check, so
     an interrupt does what the process has it do (by default it ends it).
   - Sorts, declarations, terms and models belong to their environment and die
     with it. Objectives and texts from korv_term_repr are released by their
     own functions.
   - Integer and real terms may be mixed: an integer operand next to a real one
     is converted to real. "n/d" numerals are real, "n" numerals integer.
   - Soft assertions are grouped by an id that names a real variable: at every
     solve that variable equals the total weight of the group's soft formulas
     that are false in the model, so it can be read or minimised. */
#ifndef DRAVO_KORV_H
#define DRAVO_KORV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  void* repr;
} korv_config;
typedef struct {
  void* repr;
} korv_env;
typedef struct {
  void* repr;
} korv_type;
typedef struct {
  void* repr;
} korv_decl;
typedef struct {
  void* repr;
  void* owner;
} korv_term;
typedef struct {
  void* repr;
} korv_objective;

/* ---- configurations and environments ---- */

korv_config korv_create_config(void);
/* Known options: "model_generation" ("true"/"false"), "opt.priority"
   ("lex", "box" or "pareto") and "opt.epsilon" (a positive numeral, "n" or
   "n/d"). Any other name or value fails with -1.

   "opt.epsilon" matters on optimising environments. A model satisfies a
   strict bound a < b with a margin, one positive number standing for the
   infinitesimal of every strict bound; Z3 lets it grow up to 1, so an
   objective whose optimum is not attained (t minimised under t > 0) comes out
   whole units above its infimum. With the option the margin is at most the
   given value: such an objective ends at most k margins above its infimum, k
   the number of strict bounds on the way to it. */
int korv_set_option(korv_config config, const char* name, const char* value);
void korv_destroy_config(korv_config config);

/* A plain satisfiability environment, or an optimising one. */
korv_env korv_create_env(korv_config config);
korv_env korv_create_opt_env(korv_config config);
void korv_destroy_env(korv_env env);

/* The solver's version text (static); "unavailable" when its library cannot
   be loaded. */
const char* korv_get_version(void);
/* Why the solver's library cannot be loaded (static); empty when it is. The
   library is loaded by the first environment or version query. */
const char* korv_library_error(void);
/* The text of the environment's last failure (owned by the environment; empty
   when nothing failed). */
const char* korv_last_error_message(korv_env env);

/* ---- sorts and declarations ---- */

korv_type korv_get_bool_type(korv_env env);
korv_type korv_get_rational_type(korv_env env);
korv_type korv_get_integer_type(korv_env env);
korv_type korv_get_function_type(korv_env env, const korv_type* arguments, size_t count,
                                 korv_type result);
/* A symbol of the given sort: a constant for a basic sort, a function for a
   function sort. Declaring one name twice with one sort gives one symbol. */
korv_decl korv_declare_function(korv_env env, const char* name, korv_type type);

/* ---- terms ---- */

korv_term korv_make_constant(korv_env env, korv_decl declaration);
/* As many arguments as the symbol's arity. */
korv_term korv_make_uf(korv_env env, korv_decl declaration, const korv_term* arguments);
korv_term korv_make_true(korv_env env);
korv_term korv_make_false(korv_env env);
/* "n" (integer) or "n/d" (real), n possibly negative. */
korv_term korv_make_number(korv_env env, const char* text);
korv_term korv_make_not(korv_env env, korv_term a);
korv_term korv_make_and(korv_env env, korv_term a, korv_term b);
korv_term korv_make_or(korv_env env, korv_term a, korv_term b);
korv_term korv_make_iff(korv_env env, korv_term a, korv_term b);
korv_term korv_make_equal(korv_env env, korv_term a, korv_term b);
korv_term korv_make_leq(korv_env env, korv_term a, korv_term b);
korv_term korv_make_plus(korv_env env, korv_term a, korv_term b);
korv_term korv_make_times(korv_env env, korv_term a, korv_term b);
korv_term korv_make_term_ite(korv_env env, korv_term condition, korv_term then_term,
                             korv_term else_term);

/* ---- assertions and objectives ---- */

int korv_assert_formula(korv_env env, korv_term formula);
/* `weight` must be a numeral; `id` names the group's real variable. */
int korv_assert_soft_formula(korv_env env, korv_term formula, korv_term weight, const char* id);
korv_objective korv_make_minimize(korv_env env, korv_term term);
korv_objective korv_make_maximize(korv_env env, korv_term term);
/* Objectives count lexicographically in the order asserted (optimising
   environments only). */
int korv_assert_objective(korv_env env, korv_objective objective);
void korv_destroy_objective(korv_env env, korv_objective objective);

int korv_push_backtrack_point(korv_env env);
int korv_pop_backtrack_point(korv_env env);

/* ---- solving and models ---- */

int korv_solve(korv_env env);
int korv_solve_with_assumptions(korv_env env, const korv_term* assumptions, size_t count);
/* The value of a term in the model of the last satisfiable solve, with model
   completion (an unconstrained Boolean reads false). */
korv_term korv_get_model_value(korv_env env, korv_term term);

int korv_term_is_true(korv_env env, korv_term term);
int korv_term_is_false(korv_env env, korv_term term);
int korv_term_is_number(korv_env env, korv_term term);
/* A numeral's text, "n" or "n/d", in a heap copy released with korv_free;
   null for anything else. */
char* korv_term_repr(korv_term term);
void korv_free(void* text);

#ifdef __cplusplus
}
#endif

#endif
