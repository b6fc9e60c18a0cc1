/* The C interface used from C99 through its header alone: environments,
   options, warnings, the last error message and the version. */
#include <stdio.h>
#include <string.h>

#include "c_check.h"
#include "dravo/api/dravo.h"

/* Resets first so the last check sees only what the version calls leave; both calls return the
   same pointer, so the text is read with same_text and never freed. */
static void test_version(void) {
  dravo_reset_error_message();
  CHECK(same_text(dravo_get_version(), "Dravo v0.0.1"));
  CHECK(dravo_get_version() == dravo_get_version());
  CHECK(dravo_get_last_error_message() == NULL);
}

/* Each handle is zero-initialized, which makes it the error object of its kind; the checks below
   show how calls treat such handles. */
static void test_error_objects(void) {
  dravo_env env = {0};
  dravo_problem problem = {0};
  dravo_type type = {0};
  dravo_fluent fluent = {0};
  dravo_constant constant = {0};
  dravo_function_value value = {0};
  dravo_action action = {0};
  dravo_simulated_effect effect = {0};
  dravo_instance instance = {0};
  dravo_param param = {0};
  dravo_expr expr = {0};
  dravo_ttplan ttplan = {0};
  dravo_ttplan_step ttplan_step = {0};
  dravo_potplan potplan = {0};
  dravo_potplan_step potplan_step = {0};
  dravo_state state = {0};
  dravo_simulator simulator = {0};
  dravo_fluent_iter fluent_iter = {0};
  dravo_constant_iter constant_iter = {0};
  dravo_action_iter action_iter = {0};
  dravo_instance_iter instance_iter = {0};
  dravo_param_iter param_iter = {0};
  dravo_expr_iter expr_iter = {0};
  dravo_ttplan_step_iter ttplan_step_iter = {0};
  dravo_potplan_step_iter potplan_step_iter = {0};

  /* Cleared here so the check after the destroys sees only messages set by the is_error and
     destroy calls. */
  dravo_reset_error_message();
  CHECK(dravo_env_is_error(env) == 1 && dravo_problem_is_error(problem) == 1 &&
        dravo_type_is_error(type) == 1 && dravo_fluent_is_error(fluent) == 1 &&
        dravo_constant_is_error(constant) == 1 && dravo_function_value_is_error(value) == 1 &&
        dravo_action_is_error(action) == 1 && dravo_simulated_effect_is_error(effect) == 1 &&
        dravo_instance_is_error(instance) == 1 && dravo_param_is_error(param) == 1 &&
        dravo_expr_is_error(expr) == 1 && dravo_ttplan_is_error(ttplan) == 1 &&
        dravo_ttplan_step_is_error(ttplan_step) == 1 && dravo_potplan_is_error(potplan) == 1 &&
        dravo_potplan_step_is_error(potplan_step) == 1 && dravo_state_is_error(state) == 1 &&
        dravo_simulator_is_error(simulator) == 1 && dravo_fluent_iter_is_error(fluent_iter) == 1 &&
        dravo_constant_iter_is_error(constant_iter) == 1 &&
        dravo_action_iter_is_error(action_iter) == 1 &&
        dravo_instance_iter_is_error(instance_iter) == 1 &&
        dravo_param_iter_is_error(param_iter) == 1 && dravo_expr_iter_is_error(expr_iter) == 1 &&
        dravo_ttplan_step_iter_is_error(ttplan_step_iter) == 1 &&
        dravo_potplan_step_iter_is_error(potplan_step_iter) == 1);
  /* Destroying an error handle is accepted and returns 0, and, as the next check shows, sets no
     message. */
  CHECK(dravo_env_destroy(env) == 0 && dravo_action_destroy(action) == 0 &&
        dravo_type_destroy(type) == 0 && dravo_problem_destroy(problem) == 0 &&
        dravo_fluent_destroy(fluent) == 0 && dravo_constant_destroy(constant) == 0 &&
        dravo_function_value_destroy(value) == 0 && dravo_parameter_destroy(param) == 0 &&
        dravo_instance_destroy(instance) == 0 && dravo_simulated_effect_destroy(effect) == 0 &&
        dravo_ttplan_destroy(ttplan) == 0 && dravo_ttplan_step_destroy(ttplan_step) == 0 &&
        dravo_potplan_destroy(potplan) == 0 && dravo_potplan_step_destroy(potplan_step) == 0 &&
        dravo_simulator_destroy(simulator) == 0 && dravo_state_destroy(state) == 0 &&
        dravo_action_iter_destroy(action_iter) == 0 &&
        dravo_fluent_iter_destroy(fluent_iter) == 0 &&
        dravo_constant_iter_destroy(constant_iter) == 0 &&
        dravo_expr_iter_destroy(expr_iter) == 0 && dravo_param_iter_destroy(param_iter) == 0 &&
        dravo_instance_iter_destroy(instance_iter) == 0 &&
        dravo_ttplan_step_iter_destroy(ttplan_step_iter) == 0 &&
        dravo_potplan_step_iter_destroy(potplan_step_iter) == 0);
  CHECK(dravo_get_last_error_message() == NULL);

  /* A call that must reach the environment behind an error handle fails with -1 and sets the deref
     message; the warning calls then answer -1 and NULL. */
  CHECK(dravo_env_set_float_option(env, "weight", 0.5f) == -1);
  CHECK(message_is("InternalError: Error-object passed to deref function"));
  CHECK(dravo_env_get_warnings_num(env) == -1);
  CHECK(dravo_env_get_warning(env, 0) == NULL);
}

static void test_options(void) {
  const char* heuristics[] = {"hadd", "hff"};
  const char* with_null[] = {"hadd", NULL};
  dravo_env env = dravo_env_new();
  CHECK(dravo_env_is_error(env) == 0);

  dravo_reset_error_message();
  /* Option names are checked together with the kind of setter: weight is refused as an integer or
     a boolean but taken as a float. */
  CHECK(dravo_env_set_integer_option(env, "weight", 1) == -1);
  CHECK(message_is("InvalidParameterError: Undefined option weight"));
  CHECK(dravo_env_set_float_option(env, "weight", 0.25f) == 0);
  /* A successful call leaves an earlier message alone. */
  CHECK(message_is("InvalidParameterError: Undefined option weight"));
  /* Cleared so the following checks prove that valid settings set no message of their own. */
  dravo_reset_error_message();
  CHECK(dravo_get_last_error_message() == NULL);

  /* These settings are accepted as given, a boolean of 2 and a negative horizon included. */
  CHECK(dravo_env_set_boolean_option(env, "debug", 2) == 0);
  CHECK(dravo_env_set_integer_option(env, "smt-max-horizon", -5) == 0);
  CHECK(dravo_env_set_string_option(env, "plan-epsilon", "0.1") == 0);
  CHECK(dravo_env_set_vector_string_option(env, "ftp-heuristic", heuristics, 2) == 0);
  /* A NULL array with a count of 0 is an empty list and is accepted. */
  CHECK(dravo_env_set_vector_string_option(env, "ftp-heuristic", NULL, 0) == 0);
  CHECK(dravo_get_last_error_message() == NULL);

  CHECK(dravo_env_set_boolean_option(env, "weight", 1) == -1);
  CHECK(message_is("InvalidParameterError: Undefined option weight"));
  CHECK(dravo_env_set_string_option(env, "no-such-option", "x") == -1);
  CHECK(message_is("InvalidParameterError: Undefined option no-such-option"));

  /* Each null text ends in the libstdc++ string-construction message; the reset before each call
     makes each checked message that call's own. */
  dravo_reset_error_message();
  CHECK(dravo_env_set_string_option(env, NULL, "x") == -1);
  CHECK(message_is("basic_string::_M_construct null not valid"));
  dravo_reset_error_message();
  CHECK(dravo_env_set_string_option(env, "plan-epsilon", NULL) == -1);
  CHECK(message_is("basic_string::_M_construct null not valid"));
  dravo_reset_error_message();
  CHECK(dravo_env_set_vector_string_option(env, "ftp-heuristic", with_null, 2) == -1);
  CHECK(message_is("basic_string::_M_construct null not valid"));
  dravo_reset_error_message();
  /* A NULL array with a nonzero count is refused with the same message as a null element. */
  CHECK(dravo_env_set_vector_string_option(env, "ftp-heuristic", NULL, 1) == -1);
  CHECK(message_is("basic_string::_M_construct null not valid"));

  CHECK(dravo_env_destroy(env) == 0);
}

/* A fresh environment has no warnings, and asking for warning 0 returns NULL with the standard
   library's range-check message, index 0 against size 0. */
static void test_warnings(void) {
  dravo_env env = dravo_env_new();
  dravo_reset_error_message();
  CHECK(dravo_env_get_warnings_num(env) == 0);
  CHECK(dravo_env_get_warning(env, 0) == NULL);
  CHECK(message_is("vector::_M_range_check: __n (which is 0) >= this->size() (which is 0)"));
  CHECK(dravo_env_destroy(env) == 0);
}

static void test_logging(void) {
  /* Levels -3 and 9 return 0 just as level 1 does. */
  CHECK(dravo_set_logging_level(-3) == 0);
  CHECK(dravo_set_logging_level(9) == 0);
  CHECK(dravo_set_logging_level(1) == 0);
}

static void test_environments_are_independent(void) {
  dravo_env first = dravo_env_new();
  dravo_env second = dravo_env_new();
  /* Two environments get different repr pointers, and destroying the first leaves the second
     usable for settings. */
  CHECK(first.repr != second.repr);
  CHECK(dravo_env_destroy(first) == 0);
  CHECK(dravo_env_set_float_option(second, "weight", 0.75f) == 0);
  CHECK(dravo_env_destroy(second) == 0);
}

/* The tests share one last-error message, so each test resets it before the checks that depend on
   it. */
int main(void) {
  test_version();
  test_error_objects();
  test_options();
  test_warnings();
  test_logging();
  test_environments_are_independent();
  /* Cleared so no message from the last test remains when the counts are printed. */
  dravo_reset_error_message();
  return report();
}
