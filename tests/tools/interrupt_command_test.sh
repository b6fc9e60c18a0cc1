#!/bin/sh
# Ctrl-C ends the command while the SMT planner's solver is at work, as it
# ends the other planners: the interrupt's status (130), no plan printed, and
# nothing left beside the plan file, which was never written.
#   interrupt_command_test.sh DRAVO_PLAN FIXTURES_DIR
# A solver that took the interrupt for itself would cancel one check and go
# on to the next horizon. The test waits (two seconds at most) until a check
# runs where /proc shows one catching SIGINT, so that such a solver would get
# the interrupt, then gives the command five seconds to end.
tool=$1
fixtures=$2
# A command started in the background ignores SIGINT unless told otherwise:
# GNU env gives it the default action back.
if ! env --default-signal=INT true 2> /dev/null; then
  echo "skipped: env cannot restore the default action of SIGINT"
  exit 77
fi
. "$(dirname "$0")/scratch.sh"
mkdir "$scratch/plans"
env --default-signal=INT "$tool" "$fixtures/smt/pigeons_domain.pddl" "$fixtures/smt/pigeons_problem.pddl" -a smt -l 3 \
  --output-plan "$scratch/plans/pigeons.plan" > "$scratch/out" 2> "$scratch/err" &
pid=$!

catches_interrupt() {
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' /proc/$pid/status 2> /dev/null)
  [ -n "$mask" ] && [ $((0x$mask & 2)) != 0 ]
}
# Until the first horizon is under way (a minute at most, for slow builds).
tries=0
while ! grep -qs "h: 2" "$scratch/err" && kill -0 $pid 2> /dev/null && [ $tries -lt 600 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
tries=0
while ! catches_interrupt && [ $tries -lt 40 ]; do
  sleep 0.05
  tries=$((tries + 1))
done
kill -INT $pid
tries=0
while kill -0 $pid 2> /dev/null && [ $tries -lt 50 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
if kill -0 $pid 2> /dev/null; then
  kill -KILL $pid
  wait $pid
  echo "FAILED: the command went on for five seconds after the interrupt:"
  tail -n 3 "$scratch/err"
  exit 1
fi
wait $pid
code=$?
if [ "$code" != 130 ] || [ -s "$scratch/out" ]; then
  echo "FAILED: after the interrupt: got $code, printed:"
  head -c 2000 "$scratch/out"
  exit 1
fi
left=$(ls -A "$scratch/plans")
if [ -n "$left" ]; then
  echo "FAILED: after the interrupt the plan file's folder holds: $left"
  exit 1
fi
