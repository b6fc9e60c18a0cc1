/* Problems through the C header alone, from C99: one built object by object,
   with every expression type-checked as it is built, its actions walked in
   name order, its text printed and dumped; others read from ANML and PDDL
   files. Everything is destroyed again, each environment last. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "dravo/api/dravo.h"

/* Fails the check, with the message, when a built handle is an error object. */
#define BUILT(handle)                                                                     \
  do {                                                                                    \
    CHECK((handle).repr != NULL);                                                         \
    if ((handle).repr == NULL) fprintf(stderr, "  %s\n", dravo_get_last_error_message()); \
  } while (0)

/* The whole content of a file, to free, or NULL. */
static char* read_file(const char* path) {
  /* Opened in binary mode so the size from ftell counts the bytes read; the content ends with a
     NUL after the bytes fread actually got, and NULL comes back when the file cannot be opened or
     malloc fails. */
  FILE* file = fopen(path, "rb");
  char* content;
  long size;
  if (file == NULL) return NULL;
  fseek(file, 0, SEEK_END);
  size = ftell(file);
  fseek(file, 0, SEEK_SET);
  /* One byte more than the size, for the terminating NUL. */
  content = malloc((size_t)size + 1);
  if (content != NULL) {
    size_t read = fread(content, 1, (size_t)size, file);
    content[read] = '\0';
  }
  fclose(file);
  return content;
}

/* [start] or [end] */
static dravo_expr at_point(dravo_env env, dravo_expr anchor, dravo_expr e) {
  /* Wraps e in a temporal expression over the single-point interval at anchor, which is how the
     bodies below say [start] or [end]. */
  return dravo_expr_make_temporal_expression(env, dravo_expr_make_point_interval(env, anchor), e);
}

static void test_build_a_problem(void) {
  dravo_env env = dravo_env_new();
  dravo_type robot, location, boolean, level_type, distance_type;
  dravo_instance r1, l1, l2;
  dravo_param at_l, move_from, move_to, distance_a, distance_b;
  dravo_fluent at, level;
  dravo_constant distance;
  dravo_function_value distances;
  dravo_action move, charge;
  dravo_problem problem;
  dravo_action_iter actions;
  dravo_action first, second, end_of_walk;
  dravo_expr start, end, from, to, l1_ref, l2_ref, e, pair[2];
  dravo_expr move_body[4], charge_body[2], statements[3];
  dravo_param move_params[2], distance_params[2];
  dravo_action all_actions[2];
  dravo_fluent all_fluents[2];
  dravo_instance all_instances[3];
  dravo_type all_types[2];
  char* text;
  char* dumped;
  size_t length;

  /* Options are set on the environment before any object is built; the reset leaves later checks
     only the messages of the building calls. */
  CHECK(dravo_env_is_error(env) == 0);
  CHECK(dravo_env_set_float_option(env, "weight", 0.8f) == 0);
  CHECK(dravo_env_set_string_option(env, "plan-epsilon", "0.001") == 0);
  dravo_reset_error_message();

  /* Types and objects. */
  robot = dravo_user_type_new(env, "Robot");
  location = dravo_user_type_new(env, "Location");
  boolean = dravo_boolean_type(env);
  /* An integer bounded to 0..100, named "integer [0, 100]" as the check below shows; distance_type
     has no bounds. */
  level_type = dravo_integer_type_lub(env, 0, 100);
  distance_type = dravo_integer_type(env);
  r1 = dravo_instance_new(env, "r1", robot);
  l1 = dravo_instance_new(env, "l1", location);
  l2 = dravo_instance_new(env, "l2", location);
  CHECK(same_text(dravo_type_get_name(level_type), "integer [0, 100]"));

  /* Fluents and a constant with its values. */
  at_l = dravo_parameter_new("l", location);
  /* The NULL, 0 pair is an empty list; at takes one Location parameter l, level none. */
  at = dravo_fluent_new(env, "at", boolean, NULL, 0, &at_l, 1);
  level = dravo_fluent_new(env, "level", level_type, NULL, 0, NULL, 0);
  BUILT(at);
  BUILT(level);
  distance_a = dravo_parameter_new("a", location);
  distance_b = dravo_parameter_new("b", location);
  distance_params[0] = distance_a;
  distance_params[1] = distance_b;
  l1_ref = dravo_expr_make_instance_reference(env, l1);
  l2_ref = dravo_expr_make_instance_reference(env, l2);
  /* Every pair of locations has distance 1 by default, and (l1, l2) is set to 3 before the
     constant distance is made over parameters a and b with these values. */
  distances = dravo_function_value_new_default_value(dravo_expr_make_integer_constant(env, 1));
  pair[0] = l1_ref;
  pair[1] = l2_ref;
  CHECK(dravo_function_value_add_assignment(distances, pair, 2,
                                            dravo_expr_make_integer_constant(env, 3)) == 0);
  distance =
      dravo_constant_new(env, "distance", distance_type, NULL, 0, distance_params, 2, distances);
  BUILT(distance);

  /* move(Location from, Location to): duration := 5; [start] at(from);
     [start] at(from) := false; [end] at(to) := true */
  start = dravo_expr_make_start_anchor(env);
  /* The start and end anchors are built once and reused in every body and statement. */
  end = dravo_expr_make_end_anchor(env);
  move_from = dravo_parameter_new("from", location);
  move_to = dravo_parameter_new("to", location);
  from = dravo_expr_make_parameter_reference(env, move_from);
  to = dravo_expr_make_parameter_reference(env, move_to);
  /* Duration is set by assigning to the duration anchor; the condition and the two effects are
     each tied to a point by at_point. */
  move_body[0] = dravo_expr_make_assign(env, dravo_expr_make_duration_anchor(env),
                                        dravo_expr_make_integer_constant(env, 5));
  /* Here at(from) is a condition, not an assignment. */
  move_body[1] = at_point(env, start, dravo_expr_make_fluent_reference(env, at, &from, 1));
  move_body[2] =
      at_point(env, start,
               dravo_expr_make_assign(env, dravo_expr_make_fluent_reference(env, at, &from, 1),
                                      dravo_expr_make_false(env)));
  move_body[3] =
      at_point(env, end,
               dravo_expr_make_assign(env, dravo_expr_make_fluent_reference(env, at, &to, 1),
                                      dravo_expr_make_true(env)));
  /* BUILT prints the last error message for any piece the type checker refused, so a failing body
     names its cause. */
  BUILT(move_body[0]);
  BUILT(move_body[1]);
  BUILT(move_body[2]);
  BUILT(move_body[3]);
  move_params[0] = move_from;
  move_params[1] = move_to;
  /* The parameters listed here are the ones from and to refer to in the body. */
  move = dravo_action_new(env, "move", NULL, 0, move_params, 2, move_body, 4, NULL, 0);
  BUILT(move);

  /* charge(): [end] level := 100; [start] level < 100 */
  charge_body[0] =
      at_point(env, end,
               dravo_expr_make_assign(env, dravo_expr_make_fluent_reference(env, level, NULL, 0),
                                      dravo_expr_make_integer_constant(env, 100)));
  /* The charge condition is level < 100 at the start; its effect sets level to 100 at the end. */
  charge_body[1] =
      at_point(env, start,
               dravo_expr_make_lt(env, dravo_expr_make_fluent_reference(env, level, NULL, 0),
                                  dravo_expr_make_integer_constant(env, 100)));
  BUILT(charge_body[0]);
  BUILT(charge_body[1]);
  charge = dravo_action_new(env, "charge", NULL, 0, NULL, 0, charge_body, 2, NULL, 0);
  BUILT(charge);

  /* A refused expression: the type checker's text, and the error object. */
  dravo_reset_error_message();
  /* An and over true and the integer 1 is refused: the result is an error handle, and the message
     starts with the type checker's 62-character prefix, compared by strncmp so only the prefix
     counts. */
  e = dravo_expr_make_and(env, dravo_expr_make_true(env), dravo_expr_make_integer_constant(env, 1));
  CHECK(dravo_expr_is_error(e) == 1);
  CHECK(strncmp(dravo_get_last_error_message(),
                "TypeCheckingError: Found an and having a non-boolean operand: ", 62) == 0);
  dravo_reset_error_message();

  /* [start] at(l1) := true; [start] level := 20; [end] at(l2) */
  statements[0] =
      at_point(env, start,
               dravo_expr_make_assign(env, dravo_expr_make_fluent_reference(env, at, &l1_ref, 1),
                                      dravo_expr_make_true(env)));
  statements[1] =
      at_point(env, start,
               dravo_expr_make_assign(env, dravo_expr_make_fluent_reference(env, level, NULL, 0),
                                      dravo_expr_make_integer_constant(env, 20)));
  statements[2] = at_point(env, end, dravo_expr_make_fluent_reference(env, at, &l2_ref, 1));
  /* These statements say at(l1) and level 20 hold at the start and at(l2) must hold at the end. */
  BUILT(statements[0]);
  BUILT(statements[1]);
  BUILT(statements[2]);

  all_actions[0] = move;
  all_actions[1] = charge;
  all_fluents[0] = at;
  all_fluents[1] = level;
  all_instances[0] = r1;
  all_instances[1] = l1;
  all_instances[2] = l2;
  all_types[0] = robot;
  all_types[1] = location;
  /* Each array comes with its count; the single constant distance is passed by its address with
     count 1. */
  problem = dravo_problem_new(env, all_actions, 2, all_fluents, 2, &distance, 1, all_instances, 3,
                              all_types, 2, statements, 3);
  BUILT(problem);
  /* The problem built here is already flat and has no temporal uncertainty. */
  CHECK(dravo_problem_is_flat(problem) == 1);
  CHECK(dravo_problem_has_temporal_uncertainty(problem) == 0);

  /* Actions in name order, then the end of the walk, twice. */
  actions = dravo_problem_get_actions(problem);
  /* The walk gives charge before move, though move was listed first, and keeps giving error
     handles past the end without a message. */
  first = dravo_action_iter_next(actions);
  second = dravo_action_iter_next(actions);
  end_of_walk = dravo_action_iter_next(actions);
  CHECK(same_text(dravo_action_get_name(first), "charge"));
  CHECK(same_text(dravo_action_get_name(second), "move"));
  CHECK(dravo_action_is_error(end_of_walk) == 1);
  CHECK(dravo_action_is_error(dravo_action_iter_next(actions)) == 1);
  CHECK(dravo_get_last_error_message() == NULL);
  /* The walked handle equals the move handle that was passed in. */
  CHECK(dravo_action_equality(second, move) == 1);

  /* The text, and the same text in a file followed by a newline. */
  text = dravo_problem_get_anml(problem);
  /* The problem's ANML text comes back on the heap and is freed after use. */
  CHECK(text != NULL);
  /* Printed so the test output shows the built problem. */
  if (text != NULL) printf("%s\n", text);
  /* The dump must hold the same bytes followed by one newline, checked by length, prefix and last
     character. */
  CHECK(dravo_dump_anml(problem, DRAVO_C_TEST_OUTPUT_DIR "/built_problem.anml") == 0);
  dumped = read_file(DRAVO_C_TEST_OUTPUT_DIR "/built_problem.anml");
  CHECK(dumped != NULL && text != NULL);
  if (dumped != NULL && text != NULL) {
    length = strlen(text);
    CHECK(strlen(dumped) == length + 1 && strncmp(dumped, text, length) == 0 &&
          dumped[length] == '\n');
  }
  free(dumped);
  free(text);

  /* Every destroy returns 0, the error handle end_of_walk included; the problem goes before the
     parts it was built from, and the environment last. */
  CHECK(dravo_action_destroy(first) == 0);
  CHECK(dravo_action_destroy(second) == 0);
  CHECK(dravo_action_destroy(end_of_walk) == 0);
  CHECK(dravo_action_iter_destroy(actions) == 0);
  CHECK(dravo_problem_destroy(problem) == 0);
  CHECK(dravo_action_destroy(move) == 0);
  CHECK(dravo_action_destroy(charge) == 0);
  CHECK(dravo_constant_destroy(distance) == 0);
  CHECK(dravo_function_value_destroy(distances) == 0);
  CHECK(dravo_fluent_destroy(at) == 0);
  CHECK(dravo_fluent_destroy(level) == 0);
  CHECK(dravo_parameter_destroy(at_l) == 0);
  CHECK(dravo_parameter_destroy(move_from) == 0);
  CHECK(dravo_parameter_destroy(move_to) == 0);
  CHECK(dravo_parameter_destroy(distance_a) == 0);
  CHECK(dravo_parameter_destroy(distance_b) == 0);
  CHECK(dravo_instance_destroy(r1) == 0);
  CHECK(dravo_instance_destroy(l1) == 0);
  CHECK(dravo_instance_destroy(l2) == 0);
  CHECK(dravo_type_destroy(robot) == 0);
  CHECK(dravo_type_destroy(location) == 0);
  CHECK(dravo_type_destroy(boolean) == 0);
  CHECK(dravo_type_destroy(level_type) == 0);
  CHECK(dravo_type_destroy(distance_type) == 0);
  CHECK(dravo_env_destroy(env) == 0);
}

/* Reads the ANML file and the PDDL domain and problem files of the fixtures. */
static void test_parse_problems(void) {
  dravo_env env = dravo_env_new();
  /* Both problems come from one environment, which is destroyed after both. */
  dravo_problem anml = dravo_parse_anml(env, DRAVO_FIXTURES_DIR "/api/robots.anml");
  dravo_problem pddl = dravo_parse_pddl(env, DRAVO_FIXTURES_DIR "/api/robots_domain.pddl",
                                        DRAVO_FIXTURES_DIR "/api/robots_problem.pddl");
  dravo_problem missing;
  dravo_action_iter actions;
  dravo_action action;
  dravo_fluent_iter fluents;
  dravo_fluent fluent;
  int count = 0;
  BUILT(anml);
  BUILT(pddl);

  /* The ANML fixture gives its actions in the order charge, move; count selects which name is
     expected. */
  actions = dravo_problem_get_actions(anml);
  for (action = dravo_action_iter_next(actions); !dravo_action_is_error(action);
       action = dravo_action_iter_next(actions)) {
    CHECK(same_text(dravo_action_get_name(action), count == 0 ? "charge" : "move"));
    ++count;
    CHECK(dravo_action_destroy(action) == 0);
  }
  CHECK(count == 2);
  CHECK(dravo_action_iter_destroy(actions) == 0);

  count = 0;
  /* The PDDL fixture is checked only for having two fluents. */
  fluents = dravo_problem_get_fluents(pddl);
  for (fluent = dravo_fluent_iter_next(fluents); !dravo_fluent_is_error(fluent);
       fluent = dravo_fluent_iter_next(fluents)) {
    ++count;
    CHECK(dravo_fluent_destroy(fluent) == 0);
  }
  CHECK(count == 2);
  CHECK(dravo_fluent_iter_destroy(fluents) == 0);

  dravo_reset_error_message();
  /* A missing file gives an error problem, and the message quotes the full path. */
  missing = dravo_parse_anml(env, DRAVO_FIXTURES_DIR "/api/missing.anml");
  CHECK(dravo_problem_is_error(missing) == 1);
  CHECK(same_text(dravo_get_last_error_message(),
                  "File '" DRAVO_FIXTURES_DIR "/api/missing.anml' does not exist!"));

  CHECK(dravo_problem_destroy(anml) == 0);
  CHECK(dravo_problem_destroy(pddl) == 0);
  CHECK(dravo_env_destroy(env) == 0);
}

int main(void) {
  test_build_a_problem();
  test_parse_problems();
  /* Cleared so no message from the last test is left when the counts are printed. */
  dravo_reset_error_message();
  return report();
}
