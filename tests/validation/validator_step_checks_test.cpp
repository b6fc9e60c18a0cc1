// What the validator checks of each step besides the simulation: the types of
// its arguments, the duration of a step of an uncertain action, and the step
// named when one of its conditions is false whatever the state.

#include <string>
#include <vector>

#include "validation/validation_test_support.hpp"

namespace dravo::testing {
namespace {

const char* const kTyped = R"(
type robot;
type place;
instance robot r1;
instance place p1, p2;
fluent boolean ready(place p);
[start] ready(p1) := true;
[start] ready(p2) := true;
action go(robot r, place p) { duration := 2; [start] ready(p); };
action wait(integer[0, 3] n, boolean b, float[0.0, 1.0] q) { duration := 1; };
)";

// a lasts between 2 and 5; b needs what a makes at its end.
const char* const kUncertain = R"(
fluent boolean f := false;
fluent boolean g := false;
action a() { duration :in [2, 5]; [end] f := true; };
action b() { duration := 1; [start] f; [end] g := true; };
goal [end] g;
)";

// The duration of a equals a fluent: the bound folds only in the simulation.
const char* const kFunctionDuration = R"(
fluent integer[0, 9] length := 4;
fluent boolean g := false;
action a() { duration == length; [end] g := true; };
goal [end] g;
)";

const char* const kEndGoal = R"(
type thing;
instance thing t1, t2;
fluent boolean g;
[start] g := false;
action a() { duration := 5; [end] g := true; };
action swap(thing x, thing y) { duration := 1; [start] x != y; };
[end] g;
)";

using Case = VerdictCase;

class ValidatorStepChecks : public ValidationTest {
 protected:
  void expect_verdicts(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const ValidationResult result = validate(anml(c.problem), c.plan);
      EXPECT_EQ(result.valid, c.valid) << c.plan << "\n" << result.violation;
      EXPECT_EQ(result.violation, c.violation) << c.plan;
    }
  }
};

// A step names an action instance only when each argument is a value of its
// parameter's type; otherwise the plan is invalid, before any fluent is read.
TEST_F(ValidatorStepChecks, ArgumentsOfOtherTypes) {
  expect_verdicts({
      {kTyped, "0: go(r1, p1) [2]", true, ""},
      {kTyped, "0: go(p1, p1) [2]", false,
       "Argument p1 of the step 0: go(p1, p1) [2] is not of type robot"},
      {kTyped, "0: go(r1, r1) [2]", false,
       "Argument r1 of the step 0: go(r1, r1) [2] is not of type place"},
      {kTyped, "0: go(r1, 2) [2]", false,
       "Argument 2 of the step 0: go(r1, 2) [2] is not of type place"},
      {kTyped, "0: go(r1, p1) [2]\n5/2: go(true, p2) [2]", false,
       "Argument true of the step 5/2: go(true, p2) [2] is not of type robot"},
      {kTyped, "0: wait(3, false, 1/2) [1]\n1: wait(0, true, 1) [1]", true, ""},
      {kTyped, "0: wait(4, false, 1/2) [1]", false,
       "Argument 4 of the step 0: wait(4, false, 1/2) [1] is not of type integer [0, 3]"},
      {kTyped, "0: wait(-1, false, 1/2) [1]", false,
       "Argument -1 of the step 0: wait(-1, false, 1/2) [1] is not of type integer [0, 3]"},
      {kTyped, "0: wait(1/2, false, 1/2) [1]", false,
       "Argument 1/2 of the step 0: wait(1/2, false, 1/2) [1] is not of type integer [0, 3]"},
      {kTyped, "0: wait(1, 1, 1/2) [1]", false,
       "Argument 1 of the step 0: wait(1, 1, 1/2) [1] is not of type boolean"},
      {kTyped, "0: wait(1, true, 3/2) [1]", false,
       "Argument 3/2 of the step 0: wait(1, true, 3/2) [1] is not of type float [0, 1]"},
      {kTyped, "0: wait(1, true, p1) [1]", false,
       "Argument p1 of the step 0: wait(1, true, p1) [1] is not of type float [0, 1]"},
  });
}

// Planners return steps of actions with uncertain durations without a
// duration; such a step is judged for every duration the interval allows.
TEST_F(ValidatorStepChecks, StepsOfUncertainActionsWithoutDuration) {
  const Problem problem = anml(kUncertain);
  EXPECT_TRUE(validate(problem, "0: a()\n5.01: b() [1]").valid);
  EXPECT_TRUE(validate(problem, "0: a() [5]\n5.01: b() [1]").valid);
  // f may come as late as 5.
  EXPECT_FALSE(validate(problem, "0: a()\n4: b() [1]").valid);
  EXPECT_FALSE(validate(problem, "0: a()\n5: b() [1]").valid);
  EXPECT_EQ(validate(problem, "0: a()").violation, "Condition g is violated!");
}

// A condition that the step's own values make false prints as "false"; the
// violation's second line names the step and what it breaks.
TEST_F(ValidatorStepChecks, FalseConditionsNameTheStep) {
  expect_verdicts({
      {kEndGoal, "1: a() [6]", false,
       "Condition false is violated!\n"
       "The step 1: a() [6] breaks its duration bound (duration := 5)"},
      {kEndGoal, "1: a()", false,
       "Condition false is violated!\n"
       "The step 1: a() has no duration, which breaks its duration bound (duration := 5)"},
      {kEndGoal, "1/3: a() [5.0001]", false,
       "Condition false is violated!\n"
       "The step 1/3: a() [50001/10000] breaks its duration bound (duration := 5)"},
      {kEndGoal, "0: a() [5]\n1: swap(t1, t1) [1]", false,
       "Condition false is violated!\n"
       "The step 1: swap(t1, t1) [1] breaks its condition [start] (not (x == y))"},
      {kEndGoal, "0: a() [5]\n1: swap(t1, t2) [1]", true, ""},
  });
}

// A duration bound names the step whatever it folds to, and quotes the bound
// as the caller's action states it, not as a compiler rewrote it.
TEST_F(ValidatorStepChecks, DurationBoundsNameTheStepAndTheBoundAsStated) {
  expect_verdicts({
      {kFunctionDuration, "0: a() [4]", true, ""},
      {kFunctionDuration, "0: a() [4.5]", false,
       "Condition ((9/2 < (length + 5902958103587057/590295810358705651712)) and "
       "(9/2 > (length - 5902958103587057/590295810358705651712))) is violated!\n"
       "The step 0: a() [9/2] breaks its duration bound (duration == length)"},
      {kUncertain, "0: a() [6]", false,
       "Condition false is violated!\n"
       "The step 0: a() [6] breaks its duration bound (duration :in [2, 5]), planned for as "
       "(duration := 5)"},
      {kUncertain, "0: a() [4]", false,
       "Condition false is violated!\n"
       "The step 0: a() [4] breaks its duration bound (duration :in [2, 5]), planned for as "
       "(duration := 5)"},
  });
}

// A step that reads a fluent without a value makes the plan invalid: the
// violation names the fluent and the step's statement that reads it. Reads
// that arguments resolve (h(p) for the step's p) name the ground fluent.
TEST_F(ValidatorStepChecks, ReadsOfFluentsWithoutValueNameTheStep) {
  const char* const unset = R"(
type place;
instance place p1, p2;
fluent integer length;
fluent boolean h(place p);
fluent integer n := 0;
fluent integer m;
[start] h(p1) := true;
action look(place p) { duration := 1; [start] h(p); };
action go() { duration == length; };
action count() { duration := 1; [end] n := m + 1; };
goal [end] m > 0;
)";
  expect_verdicts({
      {unset, "0: look(p2) [1]", false,
       "Fluent h(p2) has no value at time 0\n"
       "The step 0: look(p2) [1] reads it in its condition [start] h(p)"},
      {unset, "0: go() [3]", false,
       "Fluent length has no value at time 0\n"
       "The step 0: go() [3] reads it in its duration bound (duration == length)"},
      {unset, "1/2: count() [1]", false,
       "Fluent m has no value at time 3/2\n"
       "The step 1/2: count() [1] reads it in its effect [end] (n := (m + 1))"},
      {unset, "0: look(p1) [1]", false,
       "Fluent m has no value at time 2\nThe problem's condition (m > 0) reads it"},
  });
  // The C interface keeps the error for what cannot be evaluated.
  const Problem problem = anml(unset);
  EXPECT_EQ(error_text([&] {
              TTValidator(env, problem).check_validity(plan(problem, "0: look(p2) [1]"));
            }),
            "InvalidParameterError: Unable to simplify to a constant! h(p2) -> h(p2)");
}

}  // namespace
}  // namespace dravo::testing
