#!/bin/sh
# The planning form of the command-line driver: the plan it prints, the
# verdict after it, and the exit codes.  plan_command_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
fixtures=$2
failed=0

# expect WHAT CODE TEXT ARGS...: the command run with ARGS exits with CODE and
# prints exactly TEXT.
expect() {
  what=$1
  want_code=$2
  want_text=$3
  shift 3
  output=$("$tool" "$@" 2>&1)
  code=$?
  if [ "$code" != "$want_code" ] || [ "$output" != "$want_text" ]; then
    echo "FAILED: $what: got $code:"
    echo "$output"
    failed=1
  fi
}

robots="$fixtures/api/robots_domain.pddl $fixtures/api/robots_problem.pddl"
expect "planning robots" 0 "0: action_move(l1, l2) [5]
Plan valid" $robots --ftp-heuristic blind
expect "an unreachable goal" 3 "No plan found" \
  "$fixtures/planning/unreachable.anml" --ftp-heuristic blind

# The other planners: each plan is followed by the validator's verdict.
for algorithm in didoror iw smt; do
  output=$("$tool" $robots -a "$algorithm" 2>&1)
  code=$?
  case "$output" in
    *"action_move(l1, l2)"*"Plan valid") ;;
    *) code=failed ;;
  esac
  if [ "$code" != 0 ]; then
    echo "FAILED: planning robots with $algorithm: got $code:"
    echo "$output"
    failed=1
  fi
done

# The best-first planner's refusal and its finding no plan.
expect "a refusal of the best-first planner" 2 \
  "InternalError: Search planner does not support TILs!" \
  "$fixtures/planning/timed_fact.anml" -a didoror -A hff
expect "no plan with the best-first planner" 3 "No plan found" \
  "$fixtures/planning/unreachable.anml" -a didoror -A hff
# A duration given by a function: the refusal's text, then the action and why.
function_duration="$fixtures/planning/function_duration_domain.pddl \
  $fixtures/planning/function_duration_problem.pddl"
for algorithm in "didoror -A hff" iw; do
  expect "a duration given by a function with $algorithm" 2 \
    "InternalError: Actions duration not specified!
The duration of action_ac1(a00) is given by a function, fu0: this planner does not take a \
duration given by a function." $function_duration -a $algorithm
done

# A time quantum that is no positive number.
for epsilon in 0 -0.5 abc; do
  expect "plan-epsilon $epsilon" 2 \
    "InvalidParameterError: The option plan-epsilon needs a number above zero, not \"$epsilon\"" \
    $robots --plan-epsilon "$epsilon"
done
exit $failed
