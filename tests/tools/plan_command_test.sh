#!/bin/sh
# The planning form of the command-line driver: the plan it prints, the
# verdict after it, and the exit codes.  plan_command_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
fixtures=$2
failed=0

robots="$fixtures/api/robots_domain.pddl $fixtures/api/robots_problem.pddl"
output=$("$tool" $robots --ftp-heuristic blind 2>&1)
code=$?
expected="0: action_move(l1, l2) [5]
Plan valid"
if [ "$code" != 0 ] || [ "$output" != "$expected" ]; then
  echo "FAILED: planning robots: got $code:"
  echo "$output"
  failed=1
fi

output=$("$tool" "$fixtures/planning/unreachable.anml" --ftp-heuristic blind 2>&1)
code=$?
if [ "$code" != 3 ] || [ "$output" != "No plan found" ]; then
  echo "FAILED: an unreachable goal: got $code:"
  echo "$output"
  failed=1
fi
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
output=$("$tool" "$fixtures/planning/timed_fact.anml" -a didoror -A hff 2>&1)
code=$?
if [ "$code" != 2 ] || [ "$output" != "InternalError: Search planner does not support TILs!" ]; then
  echo "FAILED: a refusal of the best-first planner: got $code:"
  echo "$output"
  failed=1
fi
output=$("$tool" "$fixtures/planning/unreachable.anml" -a didoror -A hff 2>&1)
code=$?
if [ "$code" != 3 ] || [ "$output" != "No plan found" ]; then
  echo "FAILED: no plan with the best-first planner: got $code:"
  echo "$output"
  failed=1
fi

output=$("$tool" $robots -a ctp 2>&1)
code=$?
if [ "$code" != 2 ] || [ "$output" != "The algorithm is not available yet: ctp" ]; then
  echo "FAILED: an algorithm not built: got $code:"
  echo "$output"
  failed=1
fi
exit $failed
