#!/bin/sh
# Every planner prints for a PDDL problem only plans that the command's
# verdict accepts, and says "No plan found" only where there is none: a
# step's own start and end at one instant, one step's agreeing effects,
# schedules at a large plan-epsilon, the problem's timed literals, and effects
# that agree with the latest change of an atom but clash with an earlier one.
#   planner_verdict_command_test.sh DRAVO_PLAN FIXTURES_DIR EXAMPLES_DIR
tool=$1
fixtures=$2/planner_verdict
examples=$3
. "$(dirname "$0")/failures.sh"
. "$(dirname "$0")/scratch.sh"

# plans WHAT STEP DOMAIN PROBLEM ARGS...: a plan holding STEP, the verdict
# "; Plan valid", and the saved output read back by --validate at the run's
# plan-epsilon as valid.
plans() {
  what=$1
  step=$2
  domain=$3
  problem=$4
  shift 4
  epsilon=$(epsilon_option "$@")
  "$tool" "$domain" "$problem" "$@" > "$scratch/printed" 2>&1
  code=$?
  verdict=$(tail -n 1 "$scratch/printed")
  again=$("$tool" --validate "$scratch/printed" "$domain" "$problem" $epsilon 2>&1)
  if [ "$code" != 0 ] || [ "$verdict" != "; Plan valid" ] || [ "$again" != "Plan valid" ] ||
    ! grep -qF "$step" "$scratch/printed"; then
    printf 'FAILED: %s: got %s, read back: %s\n' "$what" "$code" "$again"
    cat "$scratch/printed"
    failed=1
  fi
}

# The start of a deletes (p), its end reads it: at duration 0 the two are one
# happening that interferes with itself, so a has no valid duration.
expect "a step interfering with itself at duration 0" 3 "No plan found" \
  "$fixtures/zero_self_domain.pddl" "$fixtures/zero_self_problem.pddl" -a smt -H 8
expect "the other action instead" 0 "0.000: (b) [1.000]
; Plan valid" "$fixtures/zero_self_alt_domain.pddl" "$fixtures/zero_self_problem.pddl" -a smt

# The best-first planners view a step as one change; one fixed at duration 0
# whose start deletes (p) and whose end adds it has no valid step at all,
# while one whose start and end both add (p) agree with themselves.
for algorithm in "didoror -A hff" "didoror -A blind" iw; do
  expect "a fixed step interfering with itself at duration 0, $algorithm" 3 "No plan found" \
    "$fixtures/zero_fixed_domain.pddl" "$fixtures/zero_fixed_problem.pddl" -a $algorithm
  plans "a fixed step agreeing with itself at duration 0, $algorithm" "0.000: (a) [0.000]" \
    "$fixtures/zero_agreeing_domain.pddl" "$fixtures/zero_agreeing_problem.pddl" -a $algorithm
done

# With one object, (twice o1 o1) adds (p o1) twice, or deletes (free o1)
# twice: effects that agree, no double effect.
for algorithm in ftp "didoror -A hff" iw smt; do
  for case in twice twice_deletes; do
    plans "$case with $algorithm" "(twice o1 o1)" "$fixtures/${case}_domain.pddl" \
      "$fixtures/${case}_problem.pddl" -a $algorithm
  done
done

# The forward planner's goals hold after the problem's last timed literal: one
# at 5 deletes (p), which the goal reads, after the only step. Two literals at
# one instant that disagree leave no valid plan; two 0.005 apart that no step
# touches keep the separation the problem gives them.
for mode in "" -d -r -s; do
  expect "a goal broken by a later timed literal $mode" 3 "No plan found" \
    "$fixtures/goal_after_literal_domain.pddl" "$fixtures/goal_after_literal_problem.pddl" $mode
  expect "timed literals clashing at one instant $mode" 3 "No plan found" \
    "$fixtures/literals_clash_domain.pddl" "$fixtures/literals_one_instant_problem.pddl" $mode
  plans "timed literals closer than plan-epsilon $mode" "0.000: (a) [1.000]" \
    "$fixtures/literals_clash_domain.pddl" "$fixtures/literals_close_problem.pddl" $mode
done
# The window of (w) leaves a's end from 1.008 to 1.009, where its end reads
# (q), 0.003 after a timed literal gives (y), which it does not read.
for mode in "" -d -r -k -s "-B hmax"; do
  plans "a condition less than plan-epsilon after a timed literal $mode" "0.008: (a) [1.000]" \
    "$fixtures/condition_after_literal_domain.pddl" \
    "$fixtures/condition_after_literal_problem.pddl" $mode
done
# A step's start adds (p) less than plan-epsilon after a timed literal that
# adds it too, and less than plan-epsilon from one that deletes it: it keeps
# plan-epsilon from the one that deletes it, in every mode. After the literal
# that deletes (p) the window of (w) leaves room at 0.01, none at 0.6; before
# it, none at all.
after=$fixtures/after_agreeing_literal
before=$fixtures/before_agreeing_literal
for mode in "" -d "-d -k" "-d -s" -r; do
  plans "a start after literals that agree and clash $mode" " (a) [0.500]" \
    "${after}_domain.pddl" "${after}_problem.pddl" $mode
  expect "a start after literals that agree and clash, -e 0.6 $mode" 3 "No plan found" \
    "${after}_domain.pddl" "${after}_problem.pddl" -e 0.6 $mode
  expect "a start before literals that agree and clash $mode" 3 "No plan found" \
    "${before}_domain.pddl" "${before}_problem.pddl" $mode
done
# b's start deletes (p) as a's end does, 0.005 after a's start adds it: it
# meets a's end and keeps plan-epsilon after a's start, deordered or not.
short=$fixtures/short_step
for mode in "" -d -r; do
  plans "a start agreeing with a short step's end $mode" "(b) [0.500]" \
    "${short}_domain.pddl" "${short}_problem.pddl" $mode
done
# Deordering the plan found keeps the start plan-epsilon after the literal
# deleting (p) at 1.004, not only after the one adding it at 1.011.
deordered=$fixtures/deordered_start
for mode in "" -r -d; do
  plans "a deordered start after literals that clash and agree $mode" "1.014: (a) [1.000]" \
    "${deordered}_domain.pddl" "${deordered}_problem.pddl" $mode
done

# The SMT planner judges the problem's timed literals as the forward planner
# does, the clash before any horizon.
expect "timed literals clashing at one instant -a smt" 3 "No plan found" \
  "$fixtures/literals_clash_domain.pddl" "$fixtures/literals_one_instant_problem.pddl" -a smt
plans "timed literals closer than plan-epsilon -a smt" " (a) [1.000]" \
  "$fixtures/literals_clash_domain.pddl" "$fixtures/literals_close_problem.pddl" -a smt

# The goal holds at the start: the SMT planner loads the solver's library but
# never solves. Under the leak checker of an instrumented build, the run ends
# as the planner says, with no option a user must set.
(
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
  expect "a goal that holds at the start, -a smt, leaks checked" 0 "; Plan valid" \
    "$fixtures/goal_at_start_domain.pddl" "$fixtures/goal_at_start_problem.pddl" -a smt -H 6
  exit $failed
) || failed=1

# Two steps that must start together, each needing over all what the other's
# start adds, with ends far apart or 0.005 apart: planned by default and with
# weak equality, not with -s, which applies a step's start events as it opens.
mutual="$examples/mutual-starts"
for variant in domain.pddl domain-close-ends.pddl; do
  for mode in "" -k; do
    plans "steps that must start together, $variant $mode" "0.000: (b) " \
      "$mutual/$variant" "$mutual/problem.pddl" $mode
  done
  for mode in -s "-k -s"; do
    expect "steps that must start together, $variant $mode" 3 "No plan found" \
      "$mutual/$variant" "$mutual/problem.pddl" $mode
  done
done

# The partial-order plans are scheduled keeping every separation exactly, not
# up to a hundredth of plan-epsilon.
satellite="$examples/satellite-time-simple"
for algorithm in "didoror -A hff" iw; do
  for epsilon in 500 2000; do
    plans "satellite with $algorithm at plan-epsilon $epsilon" "(calibrate " \
      "$satellite/domain.pddl" "$satellite/instance-1.pddl" -a $algorithm -T -e $epsilon
  done
done
exit $failed
