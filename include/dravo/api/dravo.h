/*
 * dravo: the C interface of the planning library.
 *
 * Every object crosses this interface as a handle: a struct of one pointer,
 * `repr`, passed and returned by value. A handle whose `repr` is null is the
 * error object of its kind. A function that fails stores the text of the
 * failure as the process-wide last error message and returns the error object,
 * a null text or -1 (the largest unsigned value for hashes). A function that
 * has nothing to return (an exhausted iterator, a planner that found no plan)
 * returns the error object without setting a message. A successful call never
 * clears the message: to learn whether one call failed, reset the message
 * before it and read it after it.
 *
 * Ownership:
 *   - a returned handle of a holder or iterator kind is new: the caller
 *     destroys it exactly once with the kind's destroy function;
 *   - an environment handle owns its environment, which is destroyed last,
 *     after every other handle made in it;
 *   - expression handles point to nodes that live as long as their
 *     environment and are never destroyed;
 *   - a returned `char*` is a heap copy that the caller releases with free();
 *   - a returned `const char*` is borrowed: the caller must not free it.
 *
 * The interface is not thread-safe: the last error message and the logging
 * settings are process-wide.
 */
#ifndef DRAVO_API_DRAVO_H
#define DRAVO_API_DRAVO_H

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Handles                                                                   */
/* ------------------------------------------------------------------------ */

/* clang-format off */
/* The environment itself; owned by the handle. */
typedef struct { void* repr; } dravo_env;
/* An expression node owned by its environment. */
typedef struct { void* repr; } dravo_expr;
/* A vector of expressions lent to a simulated-effect callback. */
typedef struct { void* repr; } dravo_vector_expr;
/* Holders of one shared reference each. */
typedef struct { void* repr; } dravo_action;
typedef struct { void* repr; } dravo_type;
typedef struct { void* repr; } dravo_problem;
typedef struct { void* repr; } dravo_fluent;
typedef struct { void* repr; } dravo_constant;
typedef struct { void* repr; } dravo_function_value;
typedef struct { void* repr; } dravo_param;
typedef struct { void* repr; } dravo_instance;
typedef struct { void* repr; } dravo_simulated_effect;
/* The fluent-to-position map of a search state, lent to a callback. */
typedef struct { void* repr; } dravo_interpretation;
typedef struct { void* repr; } dravo_ttplan;
typedef struct { void* repr; } dravo_ttplan_step;
typedef struct { void* repr; } dravo_potplan;
typedef struct { void* repr; } dravo_simulator;
typedef struct { void* repr; } dravo_state;
/* The search state being evaluated, lent to a callback. */
typedef struct { void* repr; } dravo_classical_state;
typedef struct { void* repr; } dravo_potplan_step;
/* Iteration cursors over a container borrowed from its owner. */
typedef struct { void* repr; } dravo_action_iter;
typedef struct { void* repr; } dravo_fluent_iter;
typedef struct { void* repr; } dravo_constant_iter;
typedef struct { void* repr; } dravo_param_iter;
typedef struct { void* repr; } dravo_instance_iter;
typedef struct { void* repr; } dravo_expr_iter;
typedef struct { void* repr; } dravo_ttplan_step_iter;
typedef struct { void* repr; } dravo_potplan_step_iter;
/* clang-format on */

/* Computes the values a simulated effect writes: reads the state through the
   interpretation and the argument values, appends one value per written
   fluent to the output vector. All four handles are valid only during the
   call; user_data is passed back unchanged. */
typedef void (*dravo_simulated_effect_callback)(dravo_classical_state state,
                                                dravo_interpretation interpretation,
                                                dravo_vector_expr arguments,
                                                dravo_vector_expr output, void* user_data);

/* Scores a search state; exactly -1 marks a dead end. The handles are valid
   only during the call. */
typedef double (*dravo_heuristic_callback)(dravo_classical_state state,
                                           dravo_interpretation interpretation, void* user_data);

/* ------------------------------------------------------------------------ */
/* Last error message                                                        */
/* ------------------------------------------------------------------------ */

/* The text of the last failure, or null when none is set. Borrowed: valid
   until the next failure or the next dravo_reset_error_message. */
const char* dravo_get_last_error_message(void);

/* Frees the last error message and sets it to null. */
void dravo_reset_error_message(void);

/* ------------------------------------------------------------------------ */
/* Version                                                                   */
/* ------------------------------------------------------------------------ */

/* "Dravo v0.0.1". Static text: the caller must not free it. Never fails. */
const char* dravo_get_version(void);

/* ------------------------------------------------------------------------ */
/* Error tests: 1 when the handle is the error object of its kind, else 0.   */
/* They never fail and never touch the last error message.                   */
/* ------------------------------------------------------------------------ */

int dravo_env_is_error(dravo_env env);
int dravo_problem_is_error(dravo_problem problem);
int dravo_type_is_error(dravo_type type);
int dravo_fluent_is_error(dravo_fluent fluent);
int dravo_constant_is_error(dravo_constant constant);
int dravo_function_value_is_error(dravo_function_value value);
int dravo_action_is_error(dravo_action action);
int dravo_simulated_effect_is_error(dravo_simulated_effect effect);
int dravo_instance_is_error(dravo_instance instance);
int dravo_param_is_error(dravo_param param);
int dravo_expr_is_error(dravo_expr expr);
int dravo_ttplan_is_error(dravo_ttplan plan);
int dravo_ttplan_step_is_error(dravo_ttplan_step step);
int dravo_potplan_is_error(dravo_potplan plan);
int dravo_potplan_step_is_error(dravo_potplan_step step);
/* Also 1 for a state handle that holds no state. */
int dravo_state_is_error(dravo_state state);
int dravo_simulator_is_error(dravo_simulator simulator);
int dravo_fluent_iter_is_error(dravo_fluent_iter iter);
int dravo_constant_iter_is_error(dravo_constant_iter iter);
int dravo_action_iter_is_error(dravo_action_iter iter);
int dravo_instance_iter_is_error(dravo_instance_iter iter);
int dravo_param_iter_is_error(dravo_param_iter iter);
int dravo_expr_iter_is_error(dravo_expr_iter iter);
int dravo_ttplan_step_iter_is_error(dravo_ttplan_step_iter iter);
int dravo_potplan_step_iter_is_error(dravo_potplan_step_iter iter);

/* ------------------------------------------------------------------------ */
/* Destroy functions: release a handle returned by the interface. Each       */
/* returns 0; given an error object it does nothing. A holder drops its      */
/* reference (the object dies with its last reference); a cursor is freed    */
/* and the container it walked is untouched.                                 */
/* ------------------------------------------------------------------------ */

int dravo_action_destroy(dravo_action action);
int dravo_type_destroy(dravo_type type);
int dravo_problem_destroy(dravo_problem problem);
int dravo_fluent_destroy(dravo_fluent fluent);
int dravo_constant_destroy(dravo_constant constant);
int dravo_function_value_destroy(dravo_function_value value);
int dravo_parameter_destroy(dravo_param param);
int dravo_instance_destroy(dravo_instance instance);
int dravo_simulated_effect_destroy(dravo_simulated_effect effect);
int dravo_ttplan_destroy(dravo_ttplan plan);
int dravo_ttplan_step_destroy(dravo_ttplan_step step);
int dravo_potplan_destroy(dravo_potplan plan);
int dravo_potplan_step_destroy(dravo_potplan_step step);
int dravo_simulator_destroy(dravo_simulator simulator);
int dravo_state_destroy(dravo_state state);
int dravo_action_iter_destroy(dravo_action_iter iter);
int dravo_fluent_iter_destroy(dravo_fluent_iter iter);
int dravo_constant_iter_destroy(dravo_constant_iter iter);
int dravo_expr_iter_destroy(dravo_expr_iter iter);
int dravo_param_iter_destroy(dravo_param_iter iter);
int dravo_instance_iter_destroy(dravo_instance_iter iter);
int dravo_ttplan_step_iter_destroy(dravo_ttplan_step_iter iter);
int dravo_potplan_step_iter_destroy(dravo_potplan_step_iter iter);

/* ------------------------------------------------------------------------ */
/* Environment, options and logging                                          */
/* ------------------------------------------------------------------------ */

/* A new environment with every option at its default. The handle owns it:
   destroy it with dravo_env_destroy after every other handle made in it. */
dravo_env dravo_env_new(void);

/* Destroys the environment with every expression and all it owns; returns 0.
   Expression handles and borrowed texts of the environment become invalid. */
int dravo_env_destroy(dravo_env env);

/* Directs the library's log to standard error and sets the process-wide
   reporting level, clamped to 0 (NONE) .. 5 (TRACE); returns 0. */
int dravo_set_logging_level(int level);

/* Option setters: 0 on success; -1 with "InvalidParameterError: Undefined
   option <name>" when the name is no option of the setter's kind. Values are
   not checked against an option's allowed values. The texts are copied. */
/* Stores value != 0. */
int dravo_env_set_boolean_option(dravo_env env, const char* name, int value);
int dravo_env_set_integer_option(dravo_env env, const char* name, int value);
int dravo_env_set_float_option(dravo_env env, const char* name, float value);
int dravo_env_set_string_option(dravo_env env, const char* name, const char* value);
/* Replaces the whole list with copies of the first `count` texts of
   `values`; a count of 0 or less gives an empty list. */
int dravo_env_set_vector_string_option(dravo_env env, const char* name, const char** values,
                                       int count);

/* ------------------------------------------------------------------------ */
/* Environment queries                                                       */
/* ------------------------------------------------------------------------ */

/* The number of warnings the environment has recorded, or -1. */
int dravo_env_get_warnings_num(dravo_env env);

/* The warning at `index` (from 0), or null with the standard range message.
   Borrowed: valid until the environment records another warning or is
   destroyed. */
const char* dravo_env_get_warning(dravo_env env, unsigned int index);

#ifdef __cplusplus
}
#endif

#endif /* DRAVO_API_DRAVO_H */
