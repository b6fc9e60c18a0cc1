/* The declarative table of the module's entries. Every function the C header
   declares becomes an entry of the same name, in the header's order, with
   the conversions its parameter and result types select. This table holds
   only what the types cannot say. */

/* --- Functions without an entry --------------------------------------------
   The destroy functions are reached through the deleters of the proxies; the
   last-error functions are used by every entry. */
%rename("$ignore", regextarget=1, fullname=1) "^dravo_.*_destroy$";
%ignore dravo_get_last_error_message;
%ignore dravo_reset_error_message;

/* --- Entries with a leading underscore ---------------------------------------
   The companion package wraps these again. */
%rename(_dravo_env_set_vector_string_option) dravo_env_set_vector_string_option;
%rename(_dravo_problem_new) dravo_problem_new;
%rename(_dravo_fluent_new) dravo_fluent_new;
%rename(_dravo_constant_new) dravo_constant_new;
%rename(_dravo_constant_field_new) dravo_constant_field_new;
%rename(_dravo_function_value_add_assignment) dravo_function_value_add_assignment;
%rename(_dravo_action_new) dravo_action_new;
%rename(_dravo_expr_make_fluent_reference) dravo_expr_make_fluent_reference;
%rename(_dravo_simulated_effect_new) dravo_simulated_effect_new;
%rename(_dravo_ttplan_step_new) dravo_ttplan_step_new;
%rename(_dravo_ttplan_step_new_object_action) dravo_ttplan_step_new_object_action;
%rename(_dravo_potplan_add_step) dravo_potplan_add_step;
%rename(_dravo_potplan_add_step_object_action) dravo_potplan_add_step_object_action;
%rename(_dravo_type_get_integer_lower_bound) dravo_type_get_integer_lower_bound;
%rename(_dravo_type_get_integer_upper_bound) dravo_type_get_integer_upper_bound;
%rename(_dravo_type_get_rational_lower_bound) dravo_type_get_rational_lower_bound;
%rename(_dravo_type_get_rational_upper_bound) dravo_type_get_rational_upper_bound;
%rename(_dravo_expr_get_integer_constant) dravo_expr_get_integer_constant;
%rename(_dravo_expr_get_rational_constant) dravo_expr_get_rational_constant;
%rename(_dravo_problem_get_actions) dravo_problem_get_actions;
%rename(_dravo_problem_get_expressions) dravo_problem_get_expressions;
%rename(_dravo_problem_get_fluents) dravo_problem_get_fluents;
%rename(_dravo_problem_get_constants) dravo_problem_get_constants;
%rename(_dravo_problem_get_instances) dravo_problem_get_instances;
%rename(_dravo_problem_get_user_type_instances) dravo_problem_get_user_type_instances;
%rename(_dravo_action_get_expressions) dravo_action_get_expressions;
%rename(_dravo_action_get_parameters) dravo_action_get_parameters;
%rename(_dravo_fluent_get_parameters) dravo_fluent_get_parameters;
%rename(_dravo_constant_get_parameters) dravo_constant_get_parameters;
%rename(_dravo_ttplan_get_steps) dravo_ttplan_get_steps;
%rename(_dravo_do_didoror_planning) dravo_do_didoror_planning;
%rename(_dravo_do_ftp_planning) dravo_do_ftp_planning;

/* --- Optional trailing arguments ---------------------------------------------
   Keyed by the parameter's type and name in the C header, which must use
   these names for these parameters only. */
%typemap(default, noblock=1) int ground_fluents { $1 = 0; }
%typemap(default, noblock=1) int prune_actions { $1 = 1; }
%typemap(default, noblock=1) int fluents, int actions, int is_applicable, int was_applied,
                             int will_be_applicable, int constants, int goals, int tn { $1 = 1; }
%typemap(default, noblock=1) int heuristic, int makespan, int cache_capacity { $1 = 0; }
%typemap(default, noblock=1) dravo_expr *reference_args { $1 = NULL; }
%typemap(default, noblock=1) unsigned int reference_count { $1 = 0; }
