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

#include <stddef.h>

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
/* Iteration cursors over a container of their owner, which they keep alive. */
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
/* Problems                                                                  */
/* ------------------------------------------------------------------------ */

/* A new problem of the given declarations and top-level statements (initial
   values, timed effects, goals). A count of 0 or less gives an empty list and
   its array is not read. The objects are shared, not copied: the caller may
   destroy its own handles afterwards. The elements of `user_types` must be
   user types. Actions, fluents, constants, user types, objects and labels of
   contains statements share one set of names; a name given twice fails with
   a RedefinitionError. While a problem of the very same declarations and
   statements lives, that problem is returned. */
dravo_problem dravo_problem_new(dravo_env env, dravo_action* actions, int action_count,
                                dravo_fluent* fluents, int fluent_count, dravo_constant* constants,
                                int constant_count, dravo_instance* instances, int instance_count,
                                dravo_type* user_types, int user_type_count,
                                dravo_expr* expressions, int expression_count);

/* ------------------------------------------------------------------------ */
/* Problem files and texts                                                   */
/* ------------------------------------------------------------------------ */

/* Every function of this header that takes a file name (here and
   dravo_parse_ttplan) refuses a null one with "InvalidParameterError: No file
   name given: <parameter> is a null pointer", <parameter> being the name the
   declaration gives it (path, domain_path, problem_path). */

/* The problem read from an ANML file, resolved and type-checked, or the
   error object: "File '<path>' does not exist!" when nothing is at the path,
   "File '<path>' cannot be read (<the system's reason>)" when it does not
   open for another reason ("(Permission denied)", "(Too many levels of
   symbolic links)", "(Not a directory)") or opens but cannot be read ("(Is a
   directory)"), else the reader's error. */
dravo_problem dravo_parse_anml(dravo_env env, const char* path);

/* The problem read from a PDDL domain file followed by a problem file, with
   its closed-world initial state. A file that is not there fails with
   "InvalidParameterError: Input file '<path>' does not exist!" and a newline
   (the domain file is tried first); one that does not open for another
   reason, or cannot be read, as dravo_parse_anml says. */
dravo_problem dravo_parse_pddl(dravo_env env, const char* domain_path, const char* problem_path);

/* Writes the problem's text (as dravo_problem_get_anml) and a newline to the
   file, replacing its content; 0, or -1 with "Unable to open file '<path>'
   for writing!". The file is touched only once the text is made. */
int dravo_dump_anml(dravo_problem problem, const char* path);

/* Writes the problem's PDDL domain (named "pddldomain") to the first file and
   its PDDL problem ("pddlproblem") to the second, as the two blocks of
   dravo_problem_get_pddl; 0, or -1. Both texts are made before a file is
   opened, so a problem that cannot be printed leaves existing files as they
   were; a file that cannot be opened fails with "Unable to open file '<path>'
   for writing!" (the domain file is tried first). */
int dravo_dump_pddl(dravo_problem problem, const char* domain_path, const char* problem_path);

/* 1 when an action of the problem, at any depth of user types, has a duration
   constraint (duration :in [l, u]), else 0. */
int dravo_problem_has_temporal_uncertainty(dravo_problem problem);

/* The problem in the ANML-like syntax: a heap copy the caller frees. */
char* dravo_problem_get_anml(dravo_problem problem);

/* "Domain:", a newline, the PDDL domain, a newline, "Problem:", a newline, the
   PDDL problem and a newline: a heap copy the caller frees, or null. The
   problem is first compiled into what PDDL 2.1 with durative actions can say
   (flat types, no statements inside actions, no sets); what it still cannot
   say fails, for example "InternalError: The type of a fluent has to be
   boolean or rational only!", "Not-start assigns are forbidden!", "Not-end
   goals are forbidden!", or a name that is no PDDL name. Numbers print as
   "n/d" and numeric values as "(= (f) 3)"; supertypes are not written. */
char* dravo_problem_get_pddl(dravo_problem problem);

/* The problem as an SMV model whose LTL specification is violated exactly by
   the runs that are plans: a heap copy the caller frees, or null with the
   error (continuous change, processes, a fluent type other than Boolean,
   integer, rational or user type, a 'contains' condition or goal). */
char* dravo_problem_get_ltl(dravo_problem problem);

/* ------------------------------------------------------------------------ */
/* Transformations                                                           */
/* ------------------------------------------------------------------------ */

/* Each returns a new problem the caller destroys; the input is unchanged and
   shares with the result what the transformation leaves as it was. Each call
   computes anew, and plans of the result cannot be mapped back through the
   interface. */

/* Ground actions (and, when ground_fluents is 1, fluents and constants) over
   their finite parameters; when prune_actions is 1, actions whose condition
   is false are left out. Only 1 counts as true. The problem must be flat:
   "InternalError: The grounding phase can be only applied to flattened
   models!". */
dravo_problem dravo_problem_ground(dravo_problem problem, int ground_fluents, int prune_actions);

/* The problem with its user types' members moved to the top level. */
dravo_problem dravo_problem_flatten(dravo_problem problem);

/* The flat problem padded to the objects of bounding_problem, the objects it
   lacks inactive. A problem that is not flat fails with "InternalError: The
   bounding phase can be only applied to flattened models!". */
dravo_problem dravo_problem_bound(dravo_problem problem, dravo_problem bounding_problem);

/* The flat problem with uncontrollable durations compiled away: an action
   whose duration lies in [l, u] lasts u, and each fluent it assigns at its
   end gets a shadow fluent <name>_sigma set at start + l and held until the
   end. A problem that is not flat fails with "InternalError: The compile
   away uncertainty phase can be only applied to flattened models!". */
dravo_problem dravo_problem_temporal_uncertainty_compiler(dravo_problem problem);

/* Actions with timed statements strictly inside them (an effect at start + 3,
   a condition over [start + 2, end]) become chains of segment actions tied by
   connector actions of duration 2 * "plan-epsilon" and fresh Boolean fluents.
   Refuses structured problems, metrics, simulated effects and offsets that
   are not constants. */
dravo_problem dravo_problem_intermediate_effects_compiler(dravo_problem problem);

/* Fluents whose values are objects become Boolean fluents with one more
   parameter "ut" for the value. Only for problems whose actions have no
   parameters and no simulated effects. */
dravo_problem dravo_problem_usertype_fluents_compiler(dravo_problem problem);

/* ------------------------------------------------------------------------ */
/* Types                                                                     */
/* ------------------------------------------------------------------------ */

/* Types are canonical per environment: equal arguments give handles of one
   type object. Each returned handle is new. No order of two bounds is
   checked. A float bound is taken at its exact binary value (0.1f is not
   1/10). */
dravo_type dravo_boolean_type(dravo_env env);
dravo_type dravo_integer_type(dravo_env env);
dravo_type dravo_integer_type_lb(dravo_env env, int lower_bound);
dravo_type dravo_integer_type_ub(dravo_env env, int upper_bound);
dravo_type dravo_integer_type_lub(dravo_env env, int lower_bound, int upper_bound);
dravo_type dravo_rational_type(dravo_env env);
dravo_type dravo_rational_type_lb(dravo_env env, float lower_bound);
dravo_type dravo_rational_type_ub(dravo_env env, float upper_bound);
dravo_type dravo_rational_type_lub(dravo_env env, float lower_bound, float upper_bound);

/* ------------------------------------------------------------------------ */
/* User types                                                                */
/* ------------------------------------------------------------------------ */

/* The live user type of that name made in the environment, else a new empty
   one. */
dravo_type dravo_user_type_new(dravo_env env, const char* name);

/* Add a member to a user type's scope; 0, or -1. The first handle (and the
   nested type) must be a user type ("InvalidParameterError: The given type is
   not a user type: <name>"). Members of one scope share one set of names. A
   type cannot be nested in itself, directly or through its members. */
int dravo_user_type_add_action(dravo_type user_type, dravo_action action);
int dravo_user_type_add_fluent(dravo_type user_type, dravo_fluent fluent);
int dravo_user_type_add_constant(dravo_type user_type, dravo_constant constant);
int dravo_user_type_add_user_type(dravo_type user_type, dravo_type nested_type);
/* Records a direct base type; adding one twice keeps it once. A base that is
   the type itself or derives from it is refused. */
int dravo_user_type_add_base_type(dravo_type user_type, dravo_type base_type);

/* ------------------------------------------------------------------------ */
/* Model objects                                                             */
/* ------------------------------------------------------------------------ */

/* Declarations share every object given to them. `path` names the user
   types that enclose the declaration. A count of 0 or less gives an empty
   list and its array is not read. Fluents, constants, actions and objects
   are interned: while an equal one lives (same name, path, the very same
   parameter objects, type, values or statements), it is returned. Parameters,
   function values and simulated effects are new on every call. */

dravo_param dravo_parameter_new(const char* name, dravo_type type);

dravo_fluent dravo_fluent_new(dravo_env env, const char* name, dravo_type type, const char** path,
                              int path_count, dravo_param* parameters, int parameter_count);

/* A constant whose values are `value`, which stays shared: assignments added
   to it later are the constant's. */
dravo_constant dravo_constant_new(dravo_env env, const char* name, dravo_type type,
                                  const char** path, int path_count, dravo_param* parameters,
                                  int parameter_count, dravo_function_value value);

/* A constant of the objects of a user type: values[i] is the value of
   instances[i]; a later entry for one object replaces an earlier one. */
dravo_constant dravo_constant_field_new(dravo_env env, const char* name, dravo_type type,
                                        const char** path, int path_count, dravo_param* parameters,
                                        int parameter_count, dravo_instance* instances,
                                        dravo_function_value values[], int value_count);

/* A table from argument tuples to value expressions; the default value is
   the entry of the empty tuple. The two mutators return 0, and 1 (not -1)
   on failure. */
dravo_function_value dravo_function_value_new(void);
dravo_function_value dravo_function_value_new_default_value(dravo_expr default_value);
/* Stores `value` for the tuple, replacing an earlier one; an empty tuple sets
   the default value. */
int dravo_function_value_add_assignment(dravo_function_value function_value, dravo_expr* arguments,
                                        int argument_count, dravo_expr value);
int dravo_function_value_set_default_value(dravo_function_value function_value,
                                           dravo_expr default_value);

/* An action (never a process) with its parameters, its statements (already
   type-checked when built) and its simulated effects. */
dravo_action dravo_action_new(dravo_env env, const char* name, const char** path, int path_count,
                              dravo_param* parameters, int parameter_count, dravo_expr* expressions,
                              int expression_count, dravo_simulated_effect* simulated_effects,
                              int simulated_effect_count);

/* An object of a user type. */
dravo_instance dravo_instance_new(dravo_env env, const char* name, dravo_type user_type);

/* ------------------------------------------------------------------------ */
/* Expression builders                                                       */
/* ------------------------------------------------------------------------ */

/* Each builds the canonical node (equal arguments give the same handle) and
   type-checks it at once: an ill-typed expression fails with the type
   checker's "TypeCheckingError: ..." and the error object. */
dravo_expr dravo_expr_make_or(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_and(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_not(dravo_env env, dravo_expr a);
dravo_expr dravo_expr_make_imply(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_iff(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_equals(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_lt(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_le(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_gt(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_ge(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_times(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_plus(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_div(dravo_env env, dravo_expr a, dravo_expr b);
dravo_expr dravo_expr_make_minus(dravo_env env, dravo_expr a, dravo_expr b);
/* The effect: the fluent reference `target` takes `value`. */
dravo_expr dravo_expr_make_assign(dravo_env env, dravo_expr target, dravo_expr value);
/* The duration constraint: `duration` must be the duration anchor and
   `interval` a closed interval. */
dravo_expr dravo_expr_make_in_assign(dravo_env env, dravo_expr duration, dravo_expr interval);
dravo_expr dravo_expr_make_open_interval(dravo_env env, dravo_expr lower, dravo_expr upper);
dravo_expr dravo_expr_make_closed_interval(dravo_env env, dravo_expr lower, dravo_expr upper);
dravo_expr dravo_expr_make_left_open_interval(dravo_env env, dravo_expr lower, dravo_expr upper);
dravo_expr dravo_expr_make_right_open_interval(dravo_env env, dravo_expr lower, dravo_expr upper);
/* The instant [t]: a closed interval with one child. */
dravo_expr dravo_expr_make_point_interval(dravo_env env, dravo_expr t);
/* `e` holding or happening over the qualifier (an interval or a contains
   expression). */
dravo_expr dravo_expr_make_temporal_expression(dravo_env env, dravo_expr qualifier, dravo_expr e);
dravo_expr dravo_expr_make_start_anchor(dravo_env env);
dravo_expr dravo_expr_make_end_anchor(dravo_env env);
dravo_expr dravo_expr_make_duration_anchor(dravo_env env);
dravo_expr dravo_expr_make_true(dravo_env env);
dravo_expr dravo_expr_make_false(dravo_env env);
dravo_expr dravo_expr_make_integer_constant(dravo_env env, long value);
/* The reduced rational; a zero denominator fails with "Divide by zero.". A
   value of 3/1 stays a rational constant, distinct from the integer 3. */
dravo_expr dravo_expr_make_rational_constant(dravo_env env, long numerator, long denominator);
/* The exact binary value of x: 0.1 gives 3602879701896397/36028797018963968. */
dravo_expr dravo_expr_make_rational_constant_from_float(dravo_env env, double x);
/* The fluent or constant applied to the first `reference_count` expressions
   of `reference_args` (not read when the count is 0). */
dravo_expr dravo_expr_make_fluent_reference(dravo_env env, dravo_fluent fluent,
                                            dravo_expr* reference_args,
                                            unsigned int reference_count);
dravo_expr dravo_expr_make_constant_reference(dravo_env env, dravo_constant constant,
                                              dravo_expr* reference_args,
                                              unsigned int reference_count);
dravo_expr dravo_expr_make_parameter_reference(dravo_env env, dravo_param param);
dravo_expr dravo_expr_make_instance_reference(dravo_env env, dravo_instance instance);
/* Contains qualifiers over an interval: plain, with a label (which names the
   statement in a problem), or with a numeric duration. */
dravo_expr dravo_expr_make_contains(dravo_env env, dravo_expr interval);
dravo_expr dravo_expr_make_contains_with_label(dravo_env env, dravo_expr interval,
                                               const char* label);
dravo_expr dravo_expr_make_contains_with_duration(dravo_env env, dravo_expr interval,
                                                  dravo_expr duration);
/* `e` read inside `scope` (scope.e). */
dravo_expr dravo_expr_make_scoping(dravo_env env, dravo_expr scope, dravo_expr e);

/* ------------------------------------------------------------------------ */
/* Environment queries                                                       */
/* ------------------------------------------------------------------------ */

/* The number of warnings the environment has recorded, or -1. */
int dravo_env_get_warnings_num(dravo_env env);

/* The warning at `index` (from 0), or null with the standard range message.
   Borrowed: valid until the environment records another warning or is
   destroyed. */
const char* dravo_env_get_warning(dravo_env env, unsigned int index);

/* ------------------------------------------------------------------------ */
/* Model object queries                                                      */
/* ------------------------------------------------------------------------ */

/* Names are borrowed: valid as long as the object lives. */
const char* dravo_action_get_name(dravo_action action);
const char* dravo_fluent_get_name(dravo_fluent fluent);
const char* dravo_constant_get_name(dravo_constant constant);

/* "boolean"; "integer" or "integer [<lower>, <upper>]" with "-infinity" or
   "infinity" for a missing bound, and the same with "float" for rationals; a
   user type's name. Borrowed. */
const char* dravo_type_get_name(dravo_type type);
/* Boolean and user types are finite; an integer type with both bounds; a
   rational type whose two bounds are equal. */
int dravo_type_is_finite_domain(dravo_type type);
int dravo_type_is_boolean(dravo_type type);
int dravo_type_is_integer(dravo_type type);
int dravo_type_is_rational(dravo_type type);
int dravo_type_is_user(dravo_type type);
/* 0 for types that are not numeric. */
int dravo_type_has_lower_bound(dravo_type type);
int dravo_type_has_upper_bound(dravo_type type);
/* Bounds: 0 after writing them; -1 with "The given type is not an integer!"
   (or "... an rational!") for another kind, or "InvalidParameterError: No
   lower bound exists." (or upper) when the type has none. Values beyond 64
   bits saturate. */
int dravo_type_get_integer_lower_bound(dravo_type type, long* bound);
int dravo_type_get_integer_upper_bound(dravo_type type, long* bound);
int dravo_type_get_rational_lower_bound(dravo_type type, long* numerator, long* denominator);
int dravo_type_get_rational_upper_bound(dravo_type type, long* numerator, long* denominator);

const char* dravo_param_get_name(dravo_param param);
const char* dravo_instance_get_name(dravo_instance instance);
/* The value type; fails with "InternalError: Trying to lock an expired
   weak_ptr!" once no one holds the type any more. */
dravo_type dravo_fluent_get_type(dravo_fluent fluent);
int dravo_fluent_get_arity(dravo_fluent fluent);
dravo_type dravo_constant_get_type(dravo_constant constant);
int dravo_constant_get_arity(dravo_constant constant);
/* The value of a plain constant. For a field constant the handle holds no
   value: it is no error object, but every use of it fails. */
dravo_function_value dravo_constant_get_value(dravo_constant constant);

/* Argument j of entry i of the table, in the table's own order (stable while
   nothing is added; the default value is the entry without arguments). The
   error object without a message when there is no entry i; j must be below
   the entry's argument count. */
dravo_expr dravo_function_value_get_jth_param_of_ith_assignment(dravo_function_value function_value,
                                                                unsigned int i, unsigned int j);
/* The value of the tuple, else, when every argument is a constant value or an
   object, the value of its longest prefix that has one (down to the default
   value); the error object without a message when there is none. */
dravo_expr dravo_function_value_get_assignment(dravo_function_value function_value,
                                               dravo_expr* arguments, int argument_count);
/* The default value, or the error object without a message. */
dravo_expr dravo_function_value_get_default_value(dravo_function_value function_value);

dravo_type dravo_param_get_type(dravo_param param);
/* The object's user type. */
dravo_type dravo_instance_get_type(dravo_instance instance);

/* 1 when no user type of the problem holds nested user types, fluents or
   actions (constants do not count). */
int dravo_problem_is_flat(dravo_problem problem);

/* Iterations over a problem's declarations in name order, its objects in name
   order and its statements in creation order. Each cursor keeps its problem
   alive; destroy it with its destroy function. The next functions return a
   new handle per element and the error object without a message at the end. */
dravo_action_iter dravo_problem_get_actions(dravo_problem problem);
dravo_expr_iter dravo_problem_get_expressions(dravo_problem problem);
dravo_fluent_iter dravo_problem_get_fluents(dravo_problem problem);
dravo_constant_iter dravo_problem_get_constants(dravo_problem problem);
dravo_instance_iter dravo_problem_get_instances(dravo_problem problem);
/* The objects of the type and of the types derived from it; empty for a type
   that no object has. */
dravo_instance_iter dravo_problem_get_user_type_instances(dravo_problem problem, dravo_type type);
/* An action's statements in creation order; parameters in declaration order.
   Each cursor keeps its action, fluent or constant alive. */
dravo_expr_iter dravo_action_get_expressions(dravo_action action);
dravo_param_iter dravo_action_get_parameters(dravo_action action);
dravo_param_iter dravo_fluent_get_parameters(dravo_fluent fluent);
dravo_param_iter dravo_constant_get_parameters(dravo_constant constant);

/* ------------------------------------------------------------------------ */
/* Expression queries                                                        */
/* ------------------------------------------------------------------------ */

/* Kind tests: 1 or 0. The interval tests read the two ends; a point interval
   is closed, and [a, b] is no point interval. */
int dravo_expr_is_or(dravo_env env, dravo_expr e);
int dravo_expr_is_and(dravo_env env, dravo_expr e);
int dravo_expr_is_not(dravo_env env, dravo_expr e);
int dravo_expr_is_imply(dravo_env env, dravo_expr e);
int dravo_expr_is_iff(dravo_env env, dravo_expr e);
int dravo_expr_is_equals(dravo_env env, dravo_expr e);
int dravo_expr_is_lt(dravo_env env, dravo_expr e);
int dravo_expr_is_le(dravo_env env, dravo_expr e);
int dravo_expr_is_gt(dravo_env env, dravo_expr e);
int dravo_expr_is_ge(dravo_env env, dravo_expr e);
int dravo_expr_is_times(dravo_env env, dravo_expr e);
int dravo_expr_is_plus(dravo_env env, dravo_expr e);
int dravo_expr_is_div(dravo_env env, dravo_expr e);
int dravo_expr_is_minus(dravo_env env, dravo_expr e);
int dravo_expr_is_assign(dravo_env env, dravo_expr e);
int dravo_expr_is_in_assign(dravo_env env, dravo_expr e);
int dravo_expr_is_open_interval(dravo_env env, dravo_expr e);
int dravo_expr_is_closed_interval(dravo_env env, dravo_expr e);
int dravo_expr_is_left_open_interval(dravo_env env, dravo_expr e);
int dravo_expr_is_right_open_interval(dravo_env env, dravo_expr e);
int dravo_expr_is_point_interval(dravo_env env, dravo_expr e);
int dravo_expr_is_temporal_expression(dravo_env env, dravo_expr e);
int dravo_expr_is_start_anchor(dravo_env env, dravo_expr e);
int dravo_expr_is_end_anchor(dravo_env env, dravo_expr e);
int dravo_expr_is_duration_anchor(dravo_env env, dravo_expr e);
int dravo_expr_is_boolean_constant(dravo_env env, dravo_expr e);
int dravo_expr_is_rational_constant(dravo_env env, dravo_expr e);
int dravo_expr_is_integer_constant(dravo_env env, dravo_expr e);
int dravo_expr_is_fluent_reference(dravo_env env, dravo_expr e);
int dravo_expr_is_constant_reference(dravo_env env, dravo_expr e);
int dravo_expr_is_parameter_reference(dravo_env env, dravo_expr e);
int dravo_expr_is_instance_reference(dravo_env env, dravo_expr e);
int dravo_expr_is_contains(dravo_env env, dravo_expr e);

/* The model object a reference refers to, in a new handle; "InternalError:
   Trying to lock an expired weak_ptr!" once the object is gone. */
dravo_fluent dravo_expr_get_fluent(dravo_env env, dravo_expr e);
dravo_constant dravo_expr_get_constant(dravo_env env, dravo_expr e);
dravo_param dravo_expr_get_parameter(dravo_env env, dravo_expr e);
dravo_instance dravo_expr_get_instance(dravo_env env, dravo_expr e);

/* Constant values. The getters write nothing when they fail; values beyond
   64 bits saturate. An integer constant is no rational constant and the
   reverse. */
int dravo_expr_get_boolean_constant(dravo_env env, dravo_expr e);
int dravo_expr_get_rational_constant(dravo_env env, dravo_expr e, long* numerator,
                                     long* denominator);
int dravo_expr_get_integer_constant(dravo_env env, dravo_expr e, long* value);

/* The expression's text: a heap copy the caller frees. */
char* dravo_expr_get_anml(dravo_expr e);
/* Identity of nodes, which is structural equality; never fail. */
unsigned int dravo_expr_get_hash(dravo_expr e);
int dravo_expr_equality(dravo_expr a, dravo_expr b);

/* ------------------------------------------------------------------------ */
/* Declaration texts and identities                                          */
/* ------------------------------------------------------------------------ */

/* Declaration texts: the name, and the typed parameters in parentheses when
   there are any. Heap copies the caller frees. Equalities are identity of
   the objects; hashes are the low 32 bits of their addresses. */
char* dravo_fluent_get_anml(dravo_fluent fluent);
unsigned int dravo_fluent_get_hash(dravo_fluent fluent);
int dravo_fluent_equality(dravo_fluent a, dravo_fluent b);
char* dravo_constant_get_anml(dravo_constant constant);
unsigned int dravo_constant_get_hash(dravo_constant constant);
int dravo_constant_equality(dravo_constant a, dravo_constant b);
unsigned int dravo_action_get_hash(dravo_action action);
int dravo_action_equality(dravo_action a, dravo_action b);
/* 1 when a statement of the action is a duration constraint, bare or timed
   (also with equal bounds). */
int dravo_action_is_temporally_uncertain(dravo_action action);
unsigned int dravo_instance_get_hash(dravo_instance instance);
int dravo_instance_equality(dravo_instance a, dravo_instance b);
unsigned int dravo_param_get_hash(dravo_param param);
int dravo_param_equality(dravo_param a, dravo_param b);
unsigned int dravo_type_get_hash(dravo_type type);
int dravo_type_equality(dravo_type a, dravo_type b);

/* ------------------------------------------------------------------------ */
/* Expression structure and callback vectors                                 */
/* ------------------------------------------------------------------------ */

/* Children by position, from 0; an index not below the arity fails with the
   standard range message. */
int dravo_expr_get_arity(dravo_expr e);
dravo_expr dravo_expr_get_child(dravo_expr e, unsigned int index);

/* The two vectors of a running simulated-effect callback: appends to the
   output, reads the arguments (an index not below the size fails with the
   standard range message). An empty handle, which holds no callback's
   vector, fails like an error object. */
int dravo_vector_add_expr(dravo_vector_expr vector, dravo_expr e);
dravo_expr dravo_vector_get_expr(dravo_vector_expr vector, unsigned int index);

/* The value of a ground fluent reference in the state a heuristic callback
   is scoring (an environment-owned constant; no new holder). A fluent without
   a state variable fails with "Found an unexpected fluent: ". */
dravo_expr dravo_state_get_value(dravo_classical_state state, dravo_interpretation interpretation,
                                 dravo_expr fluent);

/* ------------------------------------------------------------------------ */
/* Simulated effects                                                         */
/* ------------------------------------------------------------------------ */

/* An effect at `timing` that writes the first `count` fluent references of
   `fluents` with the values that `callback` appends to its output vector,
   one per fluent in order. `user_data` is passed back on every call and must
   stay valid while the effect may be applied. Applying an effect without a
   callback, or whose callback gave another number of values, fails with an
   InternalError. */
dravo_simulated_effect dravo_simulated_effect_new(dravo_expr timing, dravo_expr* fluents, int count,
                                                  dravo_simulated_effect_callback callback,
                                                  void* user_data);

/* ------------------------------------------------------------------------ */
/* Time-triggered plans                                                      */
/* ------------------------------------------------------------------------ */

/* Times of steps cross the interface as text: going in, an integer or two
   integers separated by a slash ("7/2", "-3"; not "3.5"); coming out, a heap
   copy the caller frees of the exact value reduced, the numerator alone when
   the denominator is 1 ("4/2" gives "2"). Steps are never changed once made;
   a step handle and the plans that hold the step share it. */

/* The plan in the file at `path` (one step per line, every step with its
   bracketed duration), with actions and objects looked up in the problem; a
   new plan the caller destroys. "File '<path>' does not exist!" when nothing
   is at the path, "File '<path>' cannot be read (<the system's reason>)" when
   it does not open for another ("(Permission denied)"); else the reader's
   error, naming the line (a file that opens but cannot be read, such as a
   directory, fails with "ParserError: Could not read the plan text at line
   1"). */
dravo_ttplan dravo_parse_ttplan(dravo_problem problem, const char* path);

/* A new empty plan the caller destroys. */
dravo_ttplan dravo_ttplan_new(dravo_env env);

/* A new durative step, not yet in any plan, of the action applied to the
   first `count` expressions of `parameters`, starting at start_time and
   lasting duration; the caller destroys it. The post-condition is required.
   The object-action form runs the action on the object `instance`. */
dravo_ttplan_step dravo_ttplan_step_new(const char* start_time, dravo_action action,
                                        dravo_expr* parameters, unsigned int count,
                                        const char* duration, dravo_expr post_condition);
dravo_ttplan_step dravo_ttplan_step_new_object_action(const char* start_time, dravo_action action,
                                                      dravo_expr* parameters, unsigned int count,
                                                      const char* duration,
                                                      dravo_expr post_condition,
                                                      dravo_instance instance);

/* Files the step under its start time, after the steps already there; 0. A
   step added twice counts twice. */
int dravo_ttplan_add_step(dravo_ttplan plan, dravo_ttplan_step step);

/* The number of steps. */
int dravo_ttplan_get_size(dravo_ttplan plan);

/* The plan's text, one line per step ("0: load(truck1, pkg1) [2.5]"); the
   empty text for an empty plan. A heap copy the caller frees. */
char* dravo_ttplan_get_string(dravo_ttplan plan);

/* A new cursor over the steps by start time, then in order of addition; the
   caller destroys it. It keeps the plan alive; the plan must not change while
   it is used. */
dravo_ttplan_step_iter dravo_ttplan_get_steps(dravo_ttplan plan);

/* Start time and duration: heap texts the caller frees. */
char* dravo_ttplan_step_get_start_time(dravo_ttplan_step step);
char* dravo_ttplan_step_get_duration(dravo_ttplan_step step);
/* The action, in a new handle. */
dravo_action dravo_ttplan_step_get_action(dravo_ttplan_step step);
/* Actual parameters by position, from 0; an index not below their number
   fails with the standard range message. */
int dravo_ttplan_step_get_num_parameters(dravo_ttplan_step step);
dravo_expr dravo_ttplan_step_get_parameter(dravo_ttplan_step step, unsigned int index);
/* The object an object action runs on, in a new handle; for a plain action
   the handle holds nothing: it is no error object, but every use of it
   fails. */
dravo_instance dravo_ttplan_step_get_instance(dravo_ttplan_step step);
/* The post-condition; the error object without a message when there is
   none. */
dravo_expr dravo_ttplan_step_get_post_condition(dravo_ttplan_step step);

/* ------------------------------------------------------------------------ */
/* Partial-order plans                                                       */
/* ------------------------------------------------------------------------ */

/* A new empty plan the caller destroys. */
dravo_potplan dravo_potplan_new(dravo_env env);

/* Adds a durative step without predecessors to the plan, numbered after the
   steps already there (1 for the first), waiting `delay` once enabled; times
   and parameters as for dravo_ttplan_step_new. Returns the added step in a
   new handle the caller destroys. */
dravo_potplan_step dravo_potplan_add_step(dravo_potplan plan, const char* delay,
                                          dravo_action action, dravo_expr* parameters,
                                          unsigned int count, const char* duration,
                                          dravo_expr post_condition);
dravo_potplan_step dravo_potplan_add_step_object_action(dravo_potplan plan, const char* delay,
                                                        dravo_action action, dravo_expr* parameters,
                                                        unsigned int count, const char* duration,
                                                        dravo_expr post_condition,
                                                        dravo_instance instance);

/* The number of steps. */
int dravo_potplan_get_size(dravo_potplan plan);

/* "Steps to execute:" and one line per step, then "Subject to:" and the
   precedences. A heap copy the caller frees. */
char* dravo_potplan_get_string(dravo_potplan plan);

/* New cursors, which the caller destroys, over the plan's steps or over the
   steps that must come before `step`, in no particular order. Each keeps the
   plan alive and lists the steps there were when it was made. A step of
   another plan fails with "InternalError: Trying to access precedences of a
   non-existing step!". */
dravo_potplan_step_iter dravo_potplan_get_steps(dravo_potplan plan);
dravo_potplan_step_iter dravo_potplan_get_predecessors(dravo_potplan plan, dravo_potplan_step step);

/* Delay and duration: heap texts the caller frees. */
char* dravo_potplan_step_get_delay_time(dravo_potplan_step step);
/* The step's number in its plan, or -1. */
long dravo_potplan_step_get_id(dravo_potplan_step step);
char* dravo_potplan_step_get_duration(dravo_potplan_step step);
/* As for time-triggered steps. */
dravo_action dravo_potplan_step_get_action(dravo_potplan_step step);
int dravo_potplan_step_get_num_parameters(dravo_potplan_step step);
dravo_expr dravo_potplan_step_get_parameter(dravo_potplan_step step, unsigned int index);
dravo_instance dravo_potplan_step_get_instance(dravo_potplan_step step);
dravo_expr dravo_potplan_step_get_post_condition(dravo_potplan_step step);

/* ------------------------------------------------------------------------ */
/* Plan conversions                                                          */
/* ------------------------------------------------------------------------ */

/* New plans the caller destroys; the source is unchanged. A time-triggered
   plan becomes one without precedences whose delays are the start times; a
   partial-order plan is scheduled at its earliest times: a step starts its
   delay after being enabled, at 0 without predecessors, else the option
   "plan-epsilon" after the latest end of its predecessors. A cycle of
   precedences fails. */
dravo_potplan dravo_potplan_from_ttplan(dravo_ttplan plan);
dravo_ttplan dravo_ttplan_from_potplan(dravo_potplan plan);

/* ------------------------------------------------------------------------ */
/* Planning                                                                  */
/* ------------------------------------------------------------------------ */

/* Bounded-horizon SMT planning: stores max_horizon in the environment's
   option "smt-max-horizon" (it stays set, also when planning fails) and tries
   the horizons 2 .. max_horizon - 1, optimising the problem's metrics when the
   option "smt-optimal" is set. A new plan of the problem the caller destroys,
   or the error object without a message when no horizon gives a plan. */
dravo_ttplan dravo_do_smt_planning(dravo_problem problem, long max_horizon);

/* Best-first classical planning: a new partial-order plan over the problem's
   own actions, or the error object without a message when no plan exists.
   The heuristic is the option "didoror-heuristic" ("hmax", "hadd", "hff",
   "hlandmarks", "blind"), or the callback, which is called with views of the
   state and of the interpretation valid during the call and `user_data`; its
   value is used unchanged (any negative value or NaN drops the state). A null
   callback fails with InvalidParameterError. */
dravo_potplan dravo_do_didoror_planning(dravo_problem problem);
dravo_potplan dravo_do_didoror_planning_with_custom_heuristic(dravo_problem problem,
                                                              dravo_heuristic_callback callback,
                                                              void* user_data);

/* Iterated-width planning: best-first searches with novelty widths 1, 2, ...
   (option "didoror-heuristic" as above), the first plan found as a new
   partial-order plan over the problem's own actions, or the error object
   without a message when no width finds one. */
dravo_potplan dravo_do_iw_planning(dravo_problem problem);

/* The forward temporal planner on the problem, with the heuristics of the
   option "ftp-heuristic": a new time-triggered plan over the caller's
   actions, which the caller destroys. No plan: the error handle without a
   message; a failure: the error handle and the message. With a custom
   heuristic, the callback scores every state the search makes (exactly -1:
   a dead end) and reads values with dravo_state_get_value; a null callback
   fails. The user data is passed through untouched. */
dravo_ttplan dravo_do_ftp_planning(dravo_problem problem);
dravo_ttplan dravo_do_ftp_planning_with_custom_heuristic(dravo_problem problem,
                                                         dravo_heuristic_callback heuristic,
                                                         void* user_data);

/* ------------------------------------------------------------------------ */
/* Plan validation                                                           */
/* ------------------------------------------------------------------------ */

/* 1 when the plan is valid for the problem, 0 when it is not, -1 on failure
   (a problem the validator cannot compile, a condition or assigned value
   that does not evaluate to a constant: "InvalidParameterError: Unable to
   simplify to a constant! ..."). The plan is simulated with its start times
   rounded to 5 decimal places; durations match the action's duration
   constraints within 1/100000. The problem and the plan are not changed. */
int dravo_ttplan_validate(dravo_problem problem, dravo_ttplan plan);

/* ------------------------------------------------------------------------ */
/* Reinforcement-learning simulator                                          */
/* ------------------------------------------------------------------------ */

/* A simulator over the temporal forward planner's search space. The ten
   switches (true only when 1) select the parts of the state vector: fluents,
   actions, is-applicable, was-applied, will-be-applicable, constants, goals,
   temporal network, heuristic and makespan (the makespan entry comes before
   the heuristic entry). A negative max_plan_size or cache_capacity fails with
   InvalidParameterError. The functions below take only states of the
   simulator given with them (InvalidParameterError "The state was made by
   another simulator"). */
dravo_simulator dravo_new_simulator(dravo_env env, dravo_problem problem, int max_plan_size,
                                    int fluents, int actions, int is_applicable, int was_applied,
                                    int will_be_applicable, int constants, int goals, int tn,
                                    int heuristic, int makespan, int cache_capacity);
/* A fresh first state; a handle holding no state when a condition at the
   plan's start fails. */
dravo_state dravo_get_initial_state(dravo_simulator simulator);
/* The successor for the action index (below the number of actions: that
   action, advanced when running, else opened; above: the state's todo list
   index - actions); the same successor object for a (state, index) pair still
   in the cache. The error object without a message when no state follows.
   With compute_heuristics 1, a state from before a longer heuristic list was
   built (a later initial state with more "ftp-heuristic" entries or a model)
   fails with InvalidParameterError. */
dravo_state dravo_do_step(dravo_simulator simulator, dravo_state state, unsigned int action,
                          int compute_heuristics);
/* Positions in the goals and constants parts; -1 and "InternalError: Found an
   unknown fluent: <name>" (or constant) for a name not there. */
int dravo_simulator_get_goal_index(dravo_simulator simulator, const char* name);
int dravo_simulator_get_constant_index(dravo_simulator simulator, const char* name);
/* Sizes of the state vector's parts (0 for a part switched off). */
int dravo_get_fluent_number(dravo_simulator simulator);
int dravo_get_action_number(dravo_simulator simulator);
int dravo_get_is_applicable_number(dravo_simulator simulator);
int dravo_get_was_applied_number(dravo_simulator simulator);
int dravo_get_will_be_applicable_number(dravo_simulator simulator);
int dravo_get_constant_number(dravo_simulator simulator);
int dravo_get_goal_number(dravo_simulator simulator);
int dravo_get_tn_vec_size(dravo_simulator simulator);
int dravo_get_state_size(dravo_simulator simulator);
/* A new array (the caller frees it) holding the state's whole vector: the
   actions part has one more entry for each extra problem-level todo list.
   The array has at least dravo_get_state_size elements; where the vector is
   shorter (declared fluents without any value), the rest is 0. n is not
   used. */
float* dravo_get_state_values(dravo_simulator simulator, dravo_state state, size_t n);
/* 1 when the state is a goal or its cost reached max_plan_size. */
int dravo_simulation_done(dravo_simulator simulator, dravo_state state);
/* 1 when no todo list and no durative condition is left: a test of the state
   alone, whichever simulator made it. */
int dravo_state_goal_eval(dravo_state state);
/* 1.0 into a goal state, else at most 1e-5 by "subgoals-reward". */
double dravo_simulation_reward(dravo_simulator simulator, dravo_state previous, dravo_state next);
/* The state's first f-value. */
double dravo_get_heuristic_value(dravo_simulator simulator, dravo_state state);
int dravo_simulation_is_action_applicable(dravo_simulator simulator, dravo_state state,
                                          unsigned int index);
int dravo_simulation_is_action_never_applicable(dravo_simulator simulator, unsigned int index);
int dravo_simulation_is_action_running(dravo_simulator simulator, dravo_state state,
                                       unsigned int index);
/* Starts a new episode: forgets which goals were rewarded; 0. */
int dravo_simulator_reset(dravo_simulator simulator);
/* Training memory of a best-first search over the simulator's search space,
   stopped after max_expansions expansions (0: no bound) or once
   max_goal_expansions expanded states had a goal successor: one line per
   state, "[v,...];" then "value:[v,...];" per successor (1 goal, 0 other);
   the entries on the way to goals, "|", the others. A heap copy the caller
   frees; null on failure. */
char* dravo_simulator_get_memory_from_a_ftp_run(dravo_simulator simulator, size_t max_expansions,
                                                size_t max_goal_expansions);

/* ------------------------------------------------------------------------ */
/* Iteration                                                                 */
/* ------------------------------------------------------------------------ */

/* The element at the cursor in a new handle (expressions are nodes), then the
   cursor moves on; at the end, the error object without a message. */
dravo_action dravo_action_iter_next(dravo_action_iter iter);
dravo_fluent dravo_fluent_iter_next(dravo_fluent_iter iter);
dravo_constant dravo_constant_iter_next(dravo_constant_iter iter);
dravo_expr dravo_expr_iter_next(dravo_expr_iter iter);
dravo_param dravo_param_iter_next(dravo_param_iter iter);
dravo_instance dravo_instance_iter_next(dravo_instance_iter iter);
dravo_ttplan_step dravo_ttplan_step_iter_next(dravo_ttplan_step_iter iter);
dravo_potplan_step dravo_potplan_step_iter_next(dravo_potplan_step_iter iter);

#ifdef __cplusplus
}
#endif

#endif /* DRAVO_API_DRAVO_H */
