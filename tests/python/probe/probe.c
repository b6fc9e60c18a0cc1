/*
 * Implements the test-only probe functions. Each does a small fixed computation on its arguments,
 * so a caller can tell that handles, arrays, text, out-parameters and callbacks reached C as
 * intended. The two runners call a callback with views over this file's static integers in place
 * of planner states.
 */
#include "probe.h"

#include <stdlib.h>
#include <string.h>

/* Static, so the views handed to callbacks point at storage that outlives each runner call. */
static int fake_state = 42;
static int fake_interpretation = 7;

int dravo_probe_count_exprs(dravo_expr* exprs, int count) {
  int found = 0;
  for (int i = 0; i < count; ++i) found += exprs[i].repr != 0;
  return found;
}

char* dravo_probe_join(const char** texts, int count) {
  /* One byte for the terminator plus each text and one separator; for {"a", "bc"} that is 1 + 2 +
     3 = 6 bytes, for the 5 of "a|bc". */
  size_t length = 1;
  for (int i = 0; i < count; ++i) length += strlen(texts[i]) + 1;
  /* calloc zeroes the buffer, so the first strcat appends to an empty string. */
  char* joined = calloc(length, 1);
  for (int i = 0; i < count; ++i) {
    if (i > 0) strcat(joined, "|");
    strcat(joined, texts[i]);
  }
  return joined;
}

char* dravo_probe_invalid_owned_text(void) {
  return strdup("bad \xff text");
}

const char* dravo_probe_invalid_borrowed_text(void) {
  return "bad \xff text";
}

int dravo_probe_divide(int value, int divisor, long* quotient, long* remainder) {
  *quotient = value / divisor;
  *remainder = value % divisor;
  return 0;
}

int dravo_probe_field(dravo_instance* instances, dravo_function_value values[], int count) {
  int found = 0;
  for (int i = 0; i < count; ++i) found += (instances[i].repr != 0) + (values[i].repr != 0);
  return found;
}

int dravo_probe_optional(dravo_env env, int ground_fluents, int prune_actions) {
  (void)env;
  return 10 * ground_fluents + prune_actions;
}

int dravo_probe_reference(dravo_env env, dravo_expr* reference_args, unsigned int reference_count) {
  (void)env;
  return 1000 * (reference_args != 0) + (int)reference_count;
}

int dravo_probe_state_value(dravo_classical_state state) {
  return *(int*)state.repr;
}

double dravo_probe_run_heuristic(dravo_heuristic_callback callback, void* user_data, int times) {
  dravo_classical_state state = {&fake_state};
  dravo_interpretation interpretation = {&fake_interpretation};
  double sum = 0;
  for (int i = 0; i < times; ++i) sum += callback(state, interpretation, user_data);
  return sum;
}

int dravo_probe_run_effect(dravo_simulated_effect_callback callback, void* user_data, int times) {
  dravo_classical_state state = {&fake_state};
  dravo_interpretation interpretation = {&fake_interpretation};
  /* Both vector views are zero-initialized, and the same ones are passed on every call. */
  dravo_vector_expr arguments = {0}, output = {0};
  for (int i = 0; i < times; ++i) callback(state, interpretation, arguments, output, user_data);
  return times;
}
