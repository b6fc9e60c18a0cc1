#!/bin/sh
# The command-line driver: the verdicts, texts and exit codes of its plan
# checking form, and the verdict after a plan it found.  validate_command_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
fixtures=$2
failed=0
. "$(dirname "$0")/scratch.sh"

expect() {  # expected_code expected_first_line args...
  code=$1
  text=$2
  shift 2
  output=$("$tool" "$@" 2>&1)
  actual=$?
  first=$(printf '%s\n' "$output" | head -n 1)
  if [ "$actual" != "$code" ] || [ "$first" != "$text" ]; then
    echo "FAILED: $*"
    echo "  expected $code: $text"
    echo "  got $actual: $first"
    failed=1
  fi
}

v=$fixtures/validation
expect 0 "Plan valid" --validate "$v/end_goal_valid.plan" "$v/end_goal.anml"
expect 0 "Plan valid" --validate "$v/robots_valid.plan" \
  "$fixtures/api/robots_domain.pddl" "$fixtures/api/robots_problem.pddl"
expect 1 "Plan invalid: Condition (located l2) is violated!" --validate "$v/robots_wrong_place.plan" \
  "$fixtures/api/robots_domain.pddl" "$fixtures/api/robots_problem.pddl"
expect 2 "ParserError: $v/end_goal_unknown.plan:1: Action not found" \
  --validate "$v/end_goal_unknown.plan" "$v/end_goal.anml"
expect 2 "File '$v/missing.plan' does not exist!" --validate "$v/missing.plan" "$v/end_goal.anml"
expect 2 "File '$v/missing.anml' does not exist!" --validate "$v/end_goal_valid.plan" "$v/missing.anml"
expect 2 "Expected one ANML file or a PDDL domain and problem file, not 0 files; --help shows the usage" \
  --validate "$v/end_goal_valid.plan"
# A directory is no file to read, as a plan or as a problem.
expect 2 "File '$v' cannot be read (Is a directory)" --validate "$v" "$v/end_goal.anml"
expect 2 "File '$v' cannot be read (Is a directory)" --validate "$v/end_goal_valid.plan" "$v"
# A step whose argument is of another type than its parameter's.
typed="$v/typed_go_domain.pddl $v/typed_go_problem.pddl"
expect 0 "Plan valid" --validate "$v/typed_go_valid.plan" $typed
expect 1 "Plan invalid: Argument p1 of the step 0.000: (go p1 p1) [2.000] is not of type robot" \
  --validate "$v/typed_go_robot_is_place.plan" $typed
expect 1 "Plan invalid: Argument r1 of the step 0.000: (go r1 r1) [2.000] is not of type place" \
  --validate "$v/typed_go_place_is_robot.plan" $typed
# A bad duration: the verdict is the one line that names the step and its
# bound as the problem states it (a number, a function, an interval), not the
# condition the validator folded the bound to ("false", or a comparison with
# a binary tolerance).
broken_bound() {  # expected_line args...
  want="Plan invalid: $1"
  shift
  output=$("$tool" --validate "$@" 2>&1)
  code=$?
  [ "$code $output" = "1 $want" ] || { echo "FAILED: a broken duration bound: $code $output"; failed=1; }
}
broken_bound "The step 1: a() [6] breaks its duration bound (duration := 5)" \
  "$v/end_goal_long.plan" "$v/end_goal.anml"
broken_bound "The step 0.000: (ac1 a00) [4.500] breaks its duration bound (= ?duration (fu0))" \
  "$v/function_duration_wrong.plan" "$fixtures/planning/function_duration_domain.pddl" \
  "$fixtures/planning/function_duration_problem.pddl"
broken_bound "The step 0: a() [6] breaks its duration bound (duration :in [2, 5]), \
planned for as (duration := 5)" \
  "$v/uncertain_end_long.plan" "$v/uncertain_end.anml"
second_line() {  # expected_line args...
  want=$1
  shift
  line=$("$tool" --validate "$@" 2>&1 | sed -n 2p)
  [ "$line" = "$want" ] || { echo "FAILED: the step of an unset fluent: $line"; failed=1; }
}
# A step that reads a fluent the problem leaves without a value makes the plan
# invalid, and the line after the verdict names the step.
track="$fixtures/planning/undefined_track"
expect 0 "Plan valid" --validate "$v/undefined_track_valid.plan" \
  "$track/domain.pddl" "$track/problem.pddl"
expect 1 "Plan invalid: Fluent (track s1 s3) has no value at time 0.000" \
  --validate "$v/undefined_track_unset.plan" "$track/domain.pddl" "$track/problem.pddl"
second_line "The step 0.000: (drive r1 s1 s3) [3.000] reads it in its duration bound \
(= ?duration (/ (track ?a ?b) (pace ?r)))" \
  "$v/undefined_track_unset.plan" "$track/domain.pddl" "$track/problem.pddl"
# A plan found for an action of uncertain duration is valid, and so is its
# text read back.
found=$scratch/found
"$tool" "$v/uncertain_end.anml" > "$found" 2>&1
[ "$(tail -n 1 "$found")" = "Plan valid" ] || { echo "FAILED: uncertain plan:"; cat "$found"; failed=1; }
sed -i '$d' "$found"
expect 0 "Plan valid" --validate "$found" "$v/uncertain_end.anml"
# On a PDDL problem, happenings of two steps closer than plan-epsilon count as
# one instant and must not interfere: calibrate reads at its start the
# pointing that turn_to deletes at its start. Exactly plan-epsilon apart they
# are two instants.
sat="$fixtures/pddl/bench/satellite-time-simple"
interfere="Plan invalid: Steps 3: (calibrate satellite0 instrument0 GroundStation2) and \
4: (turn_to satellite0 Phenomenon4 GroundStation2) interfere on \
(pointing satellite0 GroundStation2) at 5.010"
expect 1 "$interfere" \
  --validate "$v/satellite_interfering.plan" "$sat/domain.pddl" "$sat/instance-1.pddl"
sed "s/^5.010: (turn_to/5.019: (turn_to/" "$v/satellite_interfering.plan" > "$found"
expect 1 "$interfere" --validate "$found" "$sat/domain.pddl" "$sat/instance-1.pddl"
# The plan-epsilon a plan was made with, given after the files, sets the gap.
expect 0 "Plan valid" --validate "$found" "$sat/domain.pddl" "$sat/instance-1.pddl" -e 0.009
expect 0 "Plan valid" \
  --validate "$found" "$sat/domain.pddl" "$sat/instance-1.pddl" --plan-epsilon=0.009
expect 2 "The option --plan-epsilon needs a number of at least 0.00002 (twice the validator's \
resolution), written without an exponent, not 0.00001" \
  --validate "$found" "$sat/domain.pddl" "$sat/instance-1.pddl" -e 0.00001
sed "s/^5.010: (turn_to/5.020: (turn_to/" "$v/satellite_interfering.plan" > "$found"
expect 0 "Plan valid" --validate "$found" "$sat/domain.pddl" "$sat/instance-1.pddl"
# The output of a run, saved, reads back whole: for an ANML problem the
# partial-order plan before its schedule and the verdict are passed over, and
# for a PDDL problem they are comments. The verdict saved is not taken on
# trust, and blank lines keep the line numbers of the reader's errors.
saved=$scratch/saved
lamps="$fixtures/planning/lamps_forall.anml"
"$tool" "$lamps" -a didoror > "$saved" 2>&1
head -n 1 "$saved" | grep -qx "Steps to execute:" ||
  { echo "FAILED: no partial-order plan in:"; cat "$saved"; failed=1; }
expect 0 "Plan valid" --validate "$saved" "$lamps"
sed -i 's/^0: switch_on(l1)/0: close(yard)/' "$saved"  # before any lamp is lit
expect 1 "Plan invalid: The step 0: close(yard) [1] breaks its duration bound (duration := 3)" \
  --validate "$saved" "$lamps"
sed -i 's/^0: close(yard)/0: unknown(l1)/' "$saved"
line=$(grep -n '^0: unknown' "$saved" | cut -d: -f1)
expect 2 "ParserError: $saved:$line: Action not found" --validate "$saved" "$lamps"
{ cat "$v/end_goal_long.plan"; "$tool" --validate "$v/end_goal_long.plan" "$v/end_goal.anml"; } \
  > "$saved" 2>&1
expect 1 "Plan invalid: The step 1: a() [6] breaks its duration bound (duration := 5)" \
  --validate "$saved" "$v/end_goal.anml"
robots="$fixtures/api/robots_domain.pddl $fixtures/api/robots_problem.pddl"
{ cat "$v/robots_wrong_place.plan"; echo "Plan valid"; } > "$saved"
expect 1 "Plan invalid: Condition (located l2) is violated!" --validate "$saved" $robots
# A number of more digits than any plan needs is refused at once: checking
# it would take time that grows with the square of its length.
expect 2 "ParserError: $v/robots_long_duration.plan:2: Number not correct (A number of more \
than 3020 digits: 5.0000000000000000000000000000...)" --validate "$v/robots_long_duration.plan" \
  "$fixtures/api/robots_domain.pddl" "$fixtures/api/robots_problem.pddl"
# Planning prints the plan found and the verdict on it.
expect 0 "0: a() [5]" "$v/end_goal.anml"
output=$("$tool" "$v/end_goal.anml" 2>&1 | tail -n 1)
[ "$output" = "Plan valid" ] || { echo "FAILED: no verdict after the plan: $output"; failed=1; }
exit $failed
