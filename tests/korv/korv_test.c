/* The korv layer driven through its C header: every function's success form
   and its error form, solving, models, soft groups and objectives. */
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "korv/korv.h"

/* Sets model_generation on and opt.priority to lex, then builds a plain or an optimising
   environment according to the flag. The config is destroyed as soon as the environment exists,
   and a null repr fails the CHECK. */
static korv_env new_env(int optimizing) {
  korv_config config = korv_create_config();
  korv_env env;
  CHECK(korv_set_option(config, "model_generation", "true") == 0);
  CHECK(korv_set_option(config, "opt.priority", "lex") == 0);
  env = optimizing ? korv_create_opt_env(config) : korv_create_env(config);
  korv_destroy_config(config);
  CHECK(env.repr != NULL);
  return env;
}

/* Declares a nullary function of the given type and returns it as a constant term, so each new
   name gives a fresh variable. */
static korv_term variable(korv_env env, const char* name, korv_type type) {
  return korv_make_constant(env, korv_declare_function(env, name, type));
}

/* Whether the model value of `term` is the numeral `expected`. */
static int value_is(korv_env env, korv_term term, const char* expected) {
  korv_term value = korv_get_model_value(env, term);
  char* text;
  int same;
  /* A missing model or a non-numeric value, such as a Boolean, returns 0 before any text is made.
     Only a numeral's printed form, for example "15/2", is compared. */
  if (value.repr == NULL || !korv_term_is_number(env, value)) return 0;
  text = korv_term_repr(value);
  same = text != NULL && strcmp(text, expected) == 0;
  /* The repr string belongs to the caller and is freed whether or not it matched. */
  korv_free(text);
  return same;
}

/* An unknown option name and non-Boolean text for model_generation are refused. opt.epsilon
   accepts a positive integer or an n/d fraction, and refuses zero in either form, a negative
   number, a decimal and a fraction missing its denominator. */
static void test_configuration(void) {
  korv_config config = korv_create_config();
  CHECK(config.repr != NULL);
  CHECK(korv_set_option(config, "no-such-option", "1") != 0);
  CHECK(korv_set_option(config, "model_generation", "maybe") != 0);
  CHECK(korv_set_option(config, "opt.priority", "lex") == 0);
  CHECK(korv_set_option(config, "opt.epsilon", "1/64") == 0);
  CHECK(korv_set_option(config, "opt.epsilon", "2") == 0);
  CHECK(korv_set_option(config, "opt.epsilon", "0") != 0);
  CHECK(korv_set_option(config, "opt.epsilon", "0/5") != 0);
  CHECK(korv_set_option(config, "opt.epsilon", "-1") != 0);
  CHECK(korv_set_option(config, "opt.epsilon", "0.5") != 0);
  CHECK(korv_set_option(config, "opt.epsilon", "1/") != 0);
  korv_destroy_config(config);
  CHECK(strlen(korv_get_version()) > 0);
  {
    /* A null config handle gives a null environment, and the last error message can still be read
       through that null environment. */
    korv_config none = {NULL};
    korv_env env = korv_create_env(none);
    CHECK(env.repr == NULL);
    CHECK(strcmp(korv_last_error_message(env), "Invalid environment") == 0);
  }
}

/* Every constructor reports failure as a null repr instead of aborting, and the environment keeps
   the last error message, which starts out empty. */
static void test_terms_and_errors(void) {
  korv_env env = new_env(0);
  korv_type boolean = korv_get_bool_type(env);
  korv_type real = korv_get_rational_type(env);
  korv_type integer = korv_get_integer_type(env);
  korv_term x = variable(env, "x", real);
  korv_term b = variable(env, "b", boolean);
  korv_term bad = {NULL, NULL};
  korv_decl no_decl = {NULL};
  korv_type no_type = {NULL};
  CHECK(boolean.repr != NULL && real.repr != NULL && integer.repr != NULL);
  CHECK(strcmp(korv_last_error_message(env), "") == 0);

  /* Error forms: a null operand, declaration or sort. */
  CHECK(korv_make_not(env, bad).repr == NULL);
  CHECK(strcmp(korv_last_error_message(env), "Invalid term operand") == 0);
  CHECK(korv_make_and(env, b, bad).repr == NULL);
  CHECK(korv_make_constant(env, no_decl).repr == NULL);
  CHECK(korv_make_uf(env, no_decl, NULL).repr == NULL);
  CHECK(korv_declare_function(env, "y", no_type).repr == NULL);
  CHECK(korv_get_function_type(env, &no_type, 1, real).repr == NULL);
  CHECK(korv_make_number(env, NULL).repr == NULL);
  CHECK(korv_assert_formula(env, bad) != 0);

  /* Z3's own refusals come back as error forms with its text. */
  CHECK(korv_make_number(env, "abc").repr == NULL);
  CHECK(strlen(korv_last_error_message(env)) > 0);
  /* Sort mismatches fail the same way: a Boolean added to or compared with a real, a real used as
     an if-then-else condition, and Boolean operators given a real. */
  CHECK(korv_make_plus(env, b, x).repr == NULL);
  CHECK(korv_make_leq(env, b, x).repr == NULL);
  CHECK(korv_make_equal(env, b, x).repr == NULL);
  CHECK(korv_make_term_ite(env, x, x, x).repr == NULL);
  CHECK(korv_make_iff(env, x, b).repr == NULL);
  CHECK(korv_make_or(env, x, b).repr == NULL);
  CHECK(korv_make_times(env, b, b).repr == NULL);
  CHECK(korv_assert_formula(env, x) != 0);
  CHECK(strlen(korv_last_error_message(env)) > 0);

  /* Integer and real operands mix; "n/d" is a real numeral. */
  {
    /* Worked case: i is forced to 7, so sum = 7 + 1/2 = 15/2. sum <= 2·x holds for x ≥ 15/4, so
       korv_solve returns 1 (satisfiable), and the model prints sum as 15/2. */
    korv_term i = variable(env, "i", integer);
    korv_term half = korv_make_number(env, "1/2");
    korv_term sum = korv_make_plus(env, i, half);
    korv_term product = korv_make_times(env, korv_make_number(env, "2"), x);
    CHECK(half.repr != NULL && sum.repr != NULL && product.repr != NULL);
    /* The branches of an if-then-else may mix integer and real sorts. */
    CHECK(korv_make_term_ite(env, b, i, x).repr != NULL);
    CHECK(korv_assert_formula(env, korv_make_equal(env, i, korv_make_number(env, "7"))) == 0);
    CHECK(korv_assert_formula(env, korv_make_leq(env, sum, product)) == 0);
    CHECK(korv_solve(env) == 1);
    CHECK(value_is(env, i, "7"));
    CHECK(value_is(env, sum, "15/2"));
  }
  korv_destroy_env(env);
}

/* Declaring "f" a second time with the same signature gives the same function. Asserting f(1,2)=3
   and not f(1,2)=3 is then unsatisfiable, so solve returns 0. Afterwards, a Boolean in the integer
   argument slot makes the application fail. */
static void test_functions(void) {
  korv_env env = new_env(0);
  korv_type real = korv_get_rational_type(env);
  korv_type integer = korv_get_integer_type(env);
  korv_type arguments[2];
  korv_type signature;
  korv_decl f;
  korv_term args[2];
  arguments[0] = real;
  arguments[1] = integer;
  signature = korv_get_function_type(env, arguments, 2, real);
  f = korv_declare_function(env, "f", signature);
  CHECK(signature.repr != NULL && f.repr != NULL);
  args[0] = korv_make_number(env, "1");
  args[1] = korv_make_number(env, "2");
  {
    korv_term applied = korv_make_uf(env, f, args);
    korv_term same = korv_make_uf(env, korv_declare_function(env, "f", signature), args);
    CHECK(applied.repr != NULL);
    CHECK(korv_assert_formula(env, korv_make_equal(env, applied, korv_make_number(env, "3"))) == 0);
    CHECK(korv_assert_formula(
              env, korv_make_not(env, korv_make_equal(env, same, korv_make_number(env, "3")))) ==
          0);
    CHECK(korv_solve(env) == 0);
  }
  args[1] = korv_make_true(env);
  CHECK(korv_make_uf(env, f, args).repr == NULL);
  korv_destroy_env(env);
}

static void test_solving_and_models(void) {
  korv_env env = new_env(0);
  korv_type real = korv_get_rational_type(env);
  korv_type boolean = korv_get_bool_type(env);
  korv_term x = variable(env, "x", real);
  korv_term y = variable(env, "y", real);
  korv_term p = variable(env, "p", boolean);
  korv_term q = variable(env, "q", boolean);
  korv_term half = korv_make_number(env, "1/2");
  korv_term bad = {NULL, NULL};
  /* Model values exist only after a satisfiable solve. An empty assertion set already solves to 1. */
  CHECK(korv_get_model_value(env, x).repr == NULL); /* no solve yet */
  CHECK(korv_solve(env) == 1);
  /* These assertions say y > x and y ≤ 1/2, which is satisfiable. */
  CHECK(korv_assert_formula(env, korv_make_not(env, korv_make_leq(env, y, x))) == 0);
  CHECK(korv_assert_formula(env, korv_make_leq(env, y, half)) == 0);
  CHECK(korv_solve(env) == 1);
  {
    korv_term value = korv_get_model_value(env, y);
    korv_term unconstrained = korv_get_model_value(env, q);
    char* text = korv_term_repr(value);
    CHECK(korv_term_is_number(env, value));
    CHECK(!korv_term_is_true(env, value) && !korv_term_is_false(env, value));
    CHECK(text != NULL);
    korv_free(text);
    /* q appears in no assertion, yet its model value reads as false, and korv_term_repr gives no
       text for that Boolean value or for a null term. */
    CHECK(korv_term_is_false(env, unconstrained));
    CHECK(korv_term_repr(unconstrained) == NULL);
    CHECK(korv_term_repr(bad) == NULL);
  }
  /* Backtrack points and assumptions. */
  CHECK(korv_pop_backtrack_point(env) != 0);
  CHECK(korv_push_backtrack_point(env) == 0);
  CHECK(korv_assert_formula(env, korv_make_and(env, p, korv_make_not(env, p))) == 0);
  CHECK(korv_solve(env) == 0);
  CHECK(korv_get_model_value(env, x).repr == NULL);
  CHECK(korv_pop_backtrack_point(env) == 0);
  CHECK(korv_solve(env) == 1);
  {
    /* The count decides how many leading entries are assumed. With 1 only p is assumed
       (satisfiable, p true); with 2 not p joins it (unsatisfiable). A NULL array or a null term
       returns -1. */
    korv_term assumed[2];
    assumed[0] = p;
    assumed[1] = korv_make_not(env, p);
    CHECK(korv_solve_with_assumptions(env, assumed, 1) == 1);
    CHECK(korv_term_is_true(env, korv_get_model_value(env, p)));
    CHECK(korv_solve_with_assumptions(env, assumed, 2) == 0);
    CHECK(korv_solve_with_assumptions(env, NULL, 1) == -1);
    assumed[0] = bad;
    CHECK(korv_solve_with_assumptions(env, assumed, 1) == -1);
  }
  /* Objectives need an optimising environment. */
  {
    /* On a plain environment the objective can be made but not asserted, and it is still destroyed
       through the environment. */
    korv_objective objective = korv_make_minimize(env, x);
    CHECK(objective.repr != NULL);
    CHECK(korv_assert_objective(env, objective) != 0);
    korv_destroy_objective(env, objective);
    CHECK(korv_make_minimize(env, bad).repr == NULL);
  }
  korv_destroy_env(env);
}

/* The hard clause a ∨ b forces one soft formula of group "cost" to be violated. Breaking ¬a costs
   1 and breaking ¬b costs 3, so the optimum sets a true and b false, and the real variable cost
   reads back 1. */
static void test_optimisation(void) {
  korv_env env = new_env(1);
  korv_type real = korv_get_rational_type(env);
  korv_type boolean = korv_get_bool_type(env);
  korv_term a = variable(env, "a", boolean);
  korv_term b = variable(env, "b", boolean);
  korv_term cost = variable(env, "cost", real);
  korv_term x = variable(env, "x", real);
  korv_term t1 = variable(env, "t1", real);
  korv_term t2 = variable(env, "t2", real);
  korv_objective objectives[3];
  CHECK(korv_assert_formula(env, korv_make_or(env, a, b)) == 0);
  CHECK(korv_assert_soft_formula(env, korv_make_not(env, a), korv_make_number(env, "1"), "cost") ==
        0);
  CHECK(korv_assert_soft_formula(env, korv_make_not(env, b), korv_make_number(env, "3"), "cost") ==
        0);
  /* Refused soft formulas: a weight that is no numeral, a non-Boolean formula. */
  CHECK(korv_assert_soft_formula(env, a, x, "cost") != 0);
  CHECK(strcmp(korv_last_error_message(env), "The weight of a soft formula must be a numeral") ==
        0);
  CHECK(korv_assert_soft_formula(env, x, korv_make_number(env, "1"), "cost") != 0);
  CHECK(korv_assert_soft_formula(env, a, korv_make_number(env, "1"), NULL) != 0);
  objectives[0] = korv_make_minimize(env, cost);
  CHECK(korv_assert_objective(env, objectives[0]) == 0);
  /* Strict bounds: the optimum of t2 is approached, so only bound it. */
  CHECK(korv_assert_formula(
            env, korv_make_not(env, korv_make_leq(env, t1, korv_make_number(env, "0")))) == 0);
  CHECK(korv_assert_formula(
            env, korv_make_not(
                     env, korv_make_leq(
                              env, t2, korv_make_plus(env, t1, korv_make_number(env, "5"))))) == 0);
  CHECK(korv_assert_formula(env, korv_make_leq(env, x, korv_make_number(env, "4"))) == 0);
  /* Objectives are asserted in this order under lex priority: cost first, then t2, then x. x ≤ 4
     makes the maximum of x exactly 4. */
  objectives[1] = korv_make_minimize(env, t2);
  objectives[2] = korv_make_maximize(env, x);
  CHECK(korv_assert_objective(env, objectives[1]) == 0);
  CHECK(korv_assert_objective(env, objectives[2]) == 0);
  CHECK(korv_solve(env) == 1);
  CHECK(korv_term_is_true(env, korv_get_model_value(env, a)));
  CHECK(korv_term_is_false(env, korv_get_model_value(env, b)));
  CHECK(value_is(env, cost, "1"));
  CHECK(value_is(env, x, "4"));
  {
    /* The constraints give t2 > t1 + 5 > 5, so only a positive, non-zero printed value is
       required, not a particular number. */
    korv_term value = korv_get_model_value(env, t2);
    char* text = korv_term_repr(value);
    CHECK(text != NULL && text[0] != '-' && strcmp(text, "0") != 0);
    korv_free(text);
  }
  /* More soft formulas may join a group after a solve. */
  CHECK(korv_assert_soft_formula(env, korv_make_not(env, a), korv_make_number(env, "1/2"),
                                 "cost") == 0);
  CHECK(korv_solve(env) == 1);
  CHECK(value_is(env, cost, "3/2"));
  /* Each objective is destroyed before its environment. */
  korv_destroy_objective(env, objectives[0]);
  korv_destroy_objective(env, objectives[1]);
  korv_destroy_objective(env, objectives[2]);
  korv_destroy_env(env);
}

/* The smallest t3 under 0 < t1, t1 + 20 < t2 < t3 is approached, never
   attained: with a margin of `epsilon` the optimum lies within three margins
   (one per strict bound) above 20; returns whether it does. */
static int strict_optimum_within(const char* epsilon, const char* limit) {
  korv_config config = korv_create_config();
  korv_env env;
  korv_type real;
  korv_term t1, t2, t3;
  korv_objective objective;
  int within;
  /* A NULL epsilon leaves the option unset, so the environment uses its default margin. */
  if (epsilon != NULL) CHECK(korv_set_option(config, "opt.epsilon", epsilon) == 0);
  env = korv_create_opt_env(config);
  korv_destroy_config(config);
  real = korv_get_rational_type(env);
  t1 = variable(env, "t1", real);
  t2 = variable(env, "t2", real);
  t3 = variable(env, "t3", real);
  CHECK(korv_assert_formula(
            env, korv_make_not(env, korv_make_leq(env, t1, korv_make_number(env, "0")))) == 0);
  CHECK(korv_assert_formula(
            env, korv_make_not(
                     env, korv_make_leq(env, t2,
                                        korv_make_plus(env, t1, korv_make_number(env, "20"))))) ==
        0);
  CHECK(korv_assert_formula(env, korv_make_not(env, korv_make_leq(env, t3, t2))) == 0);
  objective = korv_make_minimize(env, t3);
  CHECK(korv_assert_objective(env, objective) == 0);
  CHECK(korv_solve(env) == 1);
  /* Both comparisons are evaluated in the model. t3 must be at most limit and also above 20, since
     t3 ≤ 20 must read false. */
  within = korv_term_is_true(env, korv_get_model_value(
                                      env, korv_make_leq(env, t3, korv_make_number(env, limit)))) &&
           korv_term_is_false(
               env, korv_get_model_value(env, korv_make_leq(env, t3, korv_make_number(env, "20"))));
  korv_destroy_objective(env, objective);
  korv_destroy_env(env);
  return within;
}

static void test_strict_margin(void) {
  /* With epsilon 1/100 the bound is 20 + 3·1/100 = 2003/100; with 1/1000 it is 20 + 3/1000 =
     20003/1000. */
  CHECK(strict_optimum_within("1/100", "2003/100"));
  CHECK(strict_optimum_within("1/1000", "20003/1000"));
  /* Without the option the margin may be whole units. */
  CHECK(!strict_optimum_within(NULL, "2003/100"));
}

/* Each group runs in order, and report's result becomes the exit status. */
int main(void) {
  test_configuration();
  test_terms_and_errors();
  test_functions();
  test_solving_and_models();
  test_optimisation();
  test_strict_margin();
  return report();
}
