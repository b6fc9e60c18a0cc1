/* Plans and problem transformations used from C99 through the header alone:
   a time-triggered plan built, printed, walked, written and read back,
   converted to a partial-order plan and back; a structured problem flattened
   and then ground. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "dravo/api/dravo.h"

/* Walks the problem's actions until one has the given name, destroying each handle that does not
   match; returns that action for the caller to destroy, or the error handle that ends the walk.
   The iterator is destroyed before the action is returned. */
static dravo_action action_named(dravo_problem problem, const char* name) {
  dravo_action_iter actions = dravo_problem_get_actions(problem);
  dravo_action action = dravo_action_iter_next(actions);
  while (!dravo_action_is_error(action) && strcmp(dravo_action_get_name(action), name) != 0) {
    dravo_action_destroy(action);
    action = dravo_action_iter_next(actions);
  }
  dravo_action_iter_destroy(actions);
  return action;
}

/* Same walk as action_named, over the problem's objects. */
static dravo_instance object_named(dravo_problem problem, const char* name) {
  dravo_instance_iter objects = dravo_problem_get_instances(problem);
  dravo_instance object = dravo_instance_iter_next(objects);
  while (!dravo_instance_is_error(object) && strcmp(dravo_instance_get_name(object), name) != 0) {
    dravo_instance_destroy(object);
    object = dravo_instance_iter_next(objects);
  }
  dravo_instance_iter_destroy(objects);
  return object;
}

/* Counts the actions by walking until the iterator yields an error handle, destroying each handle
   on the way. */
static int action_count(dravo_problem problem) {
  int count = 0;
  dravo_action_iter actions = dravo_problem_get_actions(problem);
  dravo_action action;
  for (action = dravo_action_iter_next(actions); !dravo_action_is_error(action);
       action = dravo_action_iter_next(actions)) {
    ++count;
    dravo_action_destroy(action);
  }
  dravo_action_iter_destroy(actions);
  return count;
}

static void test_plans(void) {
  /* The plan file is written twice in this test and removed after each read. */
  const char* path = DRAVO_C_TEST_OUTPUT_DIR "/plans_test_plan.txt";
  dravo_env env = dravo_env_new();
  dravo_problem problem;
  dravo_action load;
  dravo_instance truck1, pkg1, no_object;
  dravo_expr arguments[2];
  dravo_ttplan plan, read, again, valid;
  /* A handle with a NULL repr is an error handle, used below to check validation of a failed plan. */
  dravo_ttplan no_plan = {NULL};
  dravo_ttplan_step step, walked;
  dravo_ttplan_step_iter steps;
  dravo_potplan partial;
  dravo_potplan_step_iter partial_steps;
  dravo_potplan_step partial_step;
  FILE* file;
  char* text;

  dravo_reset_error_message();
  problem = dravo_parse_anml(env, DRAVO_FIXTURES_DIR "/api/depot.anml");
  CHECK(!dravo_problem_is_error(problem));
  load = action_named(problem, "load");
  truck1 = object_named(problem, "truck1");
  pkg1 = object_named(problem, "pkg1");
  CHECK(!dravo_action_is_error(load) && !dravo_instance_is_error(truck1) &&
        !dravo_instance_is_error(pkg1));
  /* truck1 and pkg1 become the two arguments of load, in that order, as the printed step shows. */
  arguments[0] = dravo_expr_make_instance_reference(env, truck1);
  arguments[1] = dravo_expr_make_instance_reference(env, pkg1);

  /* Build and print. */
  plan = dravo_ttplan_new(env);
  /* Start and duration are given as text; the printed plan shows the duration 5/2 as 2.5. */
  step = dravo_ttplan_step_new("0", load, arguments, 2, "5/2", dravo_expr_make_true(env));
  CHECK(dravo_ttplan_add_step(plan, step) == 0);
  CHECK(dravo_ttplan_get_size(plan) == 1);
  /* This text is kept until the end of the test as the expected text of every plan read or
     converted back. */
  text = dravo_ttplan_get_string(plan);
  CHECK(same_text(text, "0: load(truck1, pkg1) [2.5]\n"));

  /* Walk. */
  steps = dravo_ttplan_get_steps(plan);
  walked = dravo_ttplan_step_iter_next(steps);
  CHECK(!dravo_ttplan_step_is_error(walked));
  CHECK(take_text(dravo_ttplan_step_get_start_time(walked), "0"));
  CHECK(take_text(dravo_ttplan_step_get_duration(walked), "5/2"));
  CHECK(dravo_ttplan_step_get_num_parameters(walked) == 2);
  CHECK(dravo_expr_equality(dravo_ttplan_step_get_parameter(walked, 1), arguments[1]));
  /* The instance of this step is not an error handle, yet asking its name gives NULL and the deref
     message. */
  no_object = dravo_ttplan_step_get_instance(walked);
  CHECK(!dravo_instance_is_error(no_object));
  /* The walk yields one step and then an error handle, and reaching that end sets no message. */
  CHECK(dravo_ttplan_step_is_error(dravo_ttplan_step_iter_next(steps)));
  CHECK(dravo_get_last_error_message() == NULL);
  CHECK(dravo_instance_get_name(no_object) == NULL);
  CHECK(message_is("InternalError: Error-object passed to deref function"));
  dravo_instance_destroy(no_object);
  dravo_ttplan_step_destroy(walked);
  dravo_ttplan_step_iter_destroy(steps);

  /* Write the text and read it back. */
  file = fopen(path, "w");
  /* The printed text is written out so that reading it back must give the same text. */
  CHECK(file != NULL);
  if (file != NULL) {
    fputs(text, file);
    fclose(file);
  }
  dravo_reset_error_message();
  read = dravo_parse_ttplan(problem, path);
  CHECK(!dravo_ttplan_is_error(read));
  CHECK(take_text(dravo_ttplan_get_string(read), text));
  remove(path);
  CHECK(dravo_ttplan_is_error(dravo_parse_ttplan(problem, path)));
  CHECK(message_is("File '" DRAVO_C_TEST_OUTPUT_DIR "/plans_test_plan.txt' does not exist!"));
  CHECK(dravo_ttplan_is_error(dravo_parse_ttplan(problem, DRAVO_C_TEST_OUTPUT_DIR)));
  CHECK(message_is("ParserError: Could not read the plan text at line 1"));

  /* Convert to a partial-order plan and back. */
  dravo_reset_error_message();
  /* The one-step plan becomes one partial-order step with id 1 and delay 0, and converting back
     prints the original text. */
  partial = dravo_potplan_from_ttplan(read);
  CHECK(dravo_potplan_get_size(partial) == 1);
  partial_steps = dravo_potplan_get_steps(partial);
  partial_step = dravo_potplan_step_iter_next(partial_steps);
  CHECK(dravo_potplan_step_get_id(partial_step) == 1);
  CHECK(take_text(dravo_potplan_step_get_delay_time(partial_step), "0"));
  CHECK(dravo_potplan_step_is_error(dravo_potplan_step_iter_next(partial_steps)));
  again = dravo_ttplan_from_potplan(partial);
  CHECK(take_text(dravo_ttplan_get_string(again), text));
  CHECK(dravo_get_last_error_message() == NULL);

  /* Validate: load lasts 5, and the robot must reach the lab. */
  CHECK(dravo_ttplan_validate(problem, plan) == 0);
  /* The plan built above gives load 5/2 and moves no robot, so it validated as 0; the plan written
     here has both and validates as 1, while the error handle gives -1. */
  file = fopen(path, "w");
  CHECK(file != NULL);
  if (file != NULL) {
    fputs("0: load(truck1, pkg1) [5]\n0: r1.go(lab) [2]\n", file);
    fclose(file);
  }
  valid = dravo_parse_ttplan(problem, path);
  remove(path);
  CHECK(dravo_ttplan_validate(problem, valid) == 1);
  CHECK(dravo_get_last_error_message() == NULL);
  CHECK(dravo_ttplan_validate(problem, no_plan) == -1);
  CHECK(message_is("InternalError: Error-object passed to deref function"));
  dravo_ttplan_destroy(valid);

  /* The environment is destroyed last, after every object made in it. */
  free(text);
  dravo_potplan_step_destroy(partial_step);
  dravo_potplan_step_iter_destroy(partial_steps);
  dravo_ttplan_destroy(again);
  dravo_potplan_destroy(partial);
  dravo_ttplan_destroy(read);
  dravo_ttplan_step_destroy(step);
  dravo_ttplan_destroy(plan);
  dravo_instance_destroy(pkg1);
  dravo_instance_destroy(truck1);
  dravo_action_destroy(load);
  dravo_problem_destroy(problem);
  CHECK(dravo_env_destroy(env) == 0);
}

/* A structured problem must be flattened before grounding or bounding; both refuse it with an
   InternalError naming the phase. */
static void test_transformations(void) {
  dravo_env env = dravo_env_new();
  dravo_problem structured, flat, ground;

  dravo_reset_error_message();
  structured = dravo_parse_anml(env, DRAVO_FIXTURES_DIR "/api/depot.anml");
  CHECK(dravo_problem_is_flat(structured) == 0);
  CHECK(dravo_problem_is_error(dravo_problem_ground(structured, 0, 1)));
  CHECK(message_is("InternalError: The grounding phase can be only applied to flattened models!"));
  CHECK(dravo_problem_is_error(dravo_problem_bound(structured, structured)));
  CHECK(message_is("InternalError: The bounding phase can be only applied to flattened models!"));

  dravo_reset_error_message();
  flat = dravo_problem_flatten(structured);
  CHECK(dravo_problem_is_flat(flat) == 1);
  /* Grounding the flattened depot problem gives three actions and sets no message. */
  ground = dravo_problem_ground(flat, 0, 1);
  CHECK(!dravo_problem_is_error(ground));
  CHECK(action_count(ground) == 3);
  CHECK(dravo_get_last_error_message() == NULL);

  dravo_problem_destroy(ground);
  dravo_problem_destroy(flat);
  dravo_problem_destroy(structured);
  CHECK(dravo_env_destroy(env) == 0);
}

/* A time quantum that is no positive number is refused by the planner that
   reads it, with the option and its text named. */
static void test_time_quantum(void) {
  dravo_env env = dravo_env_new();
  dravo_problem robots = dravo_parse_pddl(env, DRAVO_FIXTURES_DIR "/api/robots_domain.pddl",
                                          DRAVO_FIXTURES_DIR "/api/robots_problem.pddl");
  dravo_ttplan plan;

  CHECK(!dravo_problem_is_error(robots));
  /* Setting plan-epsilon to 0 succeeds; the refusal comes when the planner reads the option. */
  CHECK(dravo_env_set_string_option(env, "plan-epsilon", "0") == 0);
  dravo_reset_error_message();
  plan = dravo_do_ftp_planning(robots);
  CHECK(dravo_ttplan_is_error(plan));
  CHECK(
      message_is("InvalidParameterError: The option plan-epsilon needs a number above zero, "
                 "not \"0\""));

  /* Cleared so the refusal's message does not stay behind for later tests. */
  dravo_reset_error_message();
  dravo_problem_destroy(robots);
  CHECK(dravo_env_destroy(env) == 0);
}

/* The plan of planner `which` (0 forward, 1 best-first, 2 iterated width) as
   a time-triggered plan; the error handle when it fails. */
static dravo_ttplan planned_by(int which, dravo_problem problem) {
  dravo_ttplan none = {NULL};
  dravo_ttplan plan;
  dravo_potplan partial;
  if (which == 0) return dravo_do_ftp_planning(problem);
  /* Any which other than 0 and 1 picks iterated width; the partial-order plan is converted and
     then destroyed, leaving the caller one plan to destroy. */
  partial = which == 1 ? dravo_do_didoror_planning(problem) : dravo_do_iw_planning(problem);
  /* A failed partial-order plan maps to a NULL-repr handle, so the caller tests every planner with
     dravo_ttplan_is_error. */
  if (dravo_potplan_is_error(partial)) return none;
  plan = dravo_ttplan_from_potplan(partial);
  dravo_potplan_destroy(partial);
  return plan;
}

/* A weight that is no number from 0 to 1 is refused by each planner that
   reads it, with the option and the value named as given (1.0000001, not a
   rounding of it to "1"); the bounds plan. */
static void test_search_weight(void) {
  /* Setting the weight accepts each of these values; the planners refuse them. The shown text is
     how the message must print the value: NaN and the infinities as nan, inf and -inf, and
     1.0000001f, the float just above 1, by its shortest text. */
  static const struct {
    float weight;
    const char* shown;
  } refused[] = {{NAN, "nan"},  {INFINITY, "inf"}, {-INFINITY, "-inf"},
                 {-1.0f, "-1"}, {7.0f, "7"},       {1.0000001f, "1.0000001"}};
  /* Both bounds and one value between them must let every planner find a plan that validates. */
  static const float taken[] = {0.0f, 0.25f, 1.0f};
  dravo_env env = dravo_env_new();
  dravo_problem robots = dravo_parse_pddl(env, DRAVO_FIXTURES_DIR "/api/robots_domain.pddl",
                                          DRAVO_FIXTURES_DIR "/api/robots_problem.pddl");
  /* Room for the longest expected message, about 85 characters; snprintf would cut a longer one. */
  char expected[128];
  dravo_ttplan plan;
  size_t i;
  int which;

  CHECK(!dravo_problem_is_error(robots));
  for (i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
    CHECK(dravo_env_set_float_option(env, "weight", refused[i].weight) == 0);
    snprintf(expected, sizeof expected,
             "InvalidParameterError: The option weight needs a number from 0 to 1, not %s",
             refused[i].shown);
    /* which runs over the three planners of planned_by: 0, 1 and 2. */
    for (which = 0; which < 3; ++which) {
      dravo_reset_error_message();
      plan = planned_by(which, robots);
      CHECK(dravo_ttplan_is_error(plan));
      /* On a mismatch the planner, the value and the actual message are printed, and CHECK(0)
         counts the failure. */
      if (!message_is(expected)) {
        fprintf(stderr, "planner %d, weight %s: %s\n", which, refused[i].shown,
                dravo_get_last_error_message() ? dravo_get_last_error_message() : "no message");
        CHECK(0);
      }
    }
  }
  for (i = 0; i < sizeof taken / sizeof taken[0]; ++i) {
    CHECK(dravo_env_set_float_option(env, "weight", taken[i]) == 0);
    for (which = 0; which < 3; ++which) {
      dravo_reset_error_message();
      plan = planned_by(which, robots);
      /* On an error plan the && skips validation, and the error handle is still passed to destroy. */
      CHECK(!dravo_ttplan_is_error(plan) && dravo_ttplan_validate(robots, plan) == 1);
      dravo_ttplan_destroy(plan);
    }
  }

  dravo_reset_error_message();
  dravo_problem_destroy(robots);
  CHECK(dravo_env_destroy(env) == 0);
}

int main(void) {
  test_plans();
  test_transformations();
  test_time_quantum();
  test_search_weight();
  /* Cleared so no message from the last test is left when the counts are printed. */
  dravo_reset_error_message();
  return report();
}
