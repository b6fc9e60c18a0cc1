/* Test-only C functions, wrapped by the probe module _rivoded_probe through the
   same interface files as _rivoded. They exercise the conversions and the
   callable bridges before the library functions that need them exist. */
#ifndef DRAVO_TESTS_PROBE_H
#define DRAVO_TESTS_PROBE_H

#include "dravo/api/dravo.h"

/* Counts the non-null handles among the first `count` (reading each one). */
int dravo_probe_count_exprs(dravo_expr* exprs, int count);
/* The first `count` texts joined by '|': a heap copy the caller frees. */
char* dravo_probe_join(const char** texts, int count);
/* A heap copy of text that is not UTF-8. */
char* dravo_probe_invalid_owned_text(void);
/* Borrowed text that is not UTF-8. */
const char* dravo_probe_invalid_borrowed_text(void);
/* Writes value / divisor and value % divisor; returns 0. */
int dravo_probe_divide(int value, int divisor, long* quotient, long* remainder);
/* Counts the non-null handles among the first `count` instances and values. */
int dravo_probe_field(dravo_instance* instances, dravo_function_value values[], int count);
/* 10 * ground_fluents + prune_actions. */
int dravo_probe_optional(dravo_env env, int ground_fluents, int prune_actions);
/* 1000 * (reference_args != 0) + reference_count. */
int dravo_probe_reference(dravo_env env, dravo_expr* reference_args, unsigned int reference_count);
/* The int a fake search state view points to. */
int dravo_probe_state_value(dravo_classical_state state);

/* Call the callback `times` times with fake views the way a planner would;
   the heuristic runner returns the sum of the values. */
double dravo_probe_run_heuristic(dravo_heuristic_callback callback, void* user_data, int times);
int dravo_probe_run_effect(dravo_simulated_effect_callback callback, void* user_data, int times);

#endif
