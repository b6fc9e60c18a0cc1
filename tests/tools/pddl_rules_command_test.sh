#!/bin/sh
# The command's verdict on plans of PDDL problems follows PDDL 2.1: happenings
# that interfere are plan-epsilon apart pair by pair (a timed literal's too,
# on either side of it), effects that agree on an atom share an instant, and
# a step of duration 0 is one happening.
#   pddl_rules_command_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
fixtures=$2/pddl_rules
failed=0
. "$(dirname "$0")/scratch.sh"

# Each case: the expected exit code, the verdict's first line, then the plan
# (lines separated by "|"), checked against rules_domain.pddl.
while IFS=';' read -r code verdict plan; do
  printf '%s\n' "$plan" | tr '|' '\n' > "$scratch/plan"
  output=$("$tool" --validate "$scratch/plan" "$fixtures/rules_domain.pddl" \
    "$fixtures/rules_problem.pddl" 2>&1)
  actual=$?
  first=$(printf '%s\n' "$output" | head -n 1)
  if [ "$actual" != "$code" ] || [ "$first" != "$verdict" ]; then
    printf 'FAILED: %s\n  expected %s: %s\n  got %s: %s\n' "$plan" "$code" "$verdict" \
      "$actual" "$first"
    failed=1
  fi
done <<'CASES'
0;Plan valid;0.000: (setp) [1.000]|0.000: (other) [1.005]|1.010: (usep) [1.000]
1;Plan invalid: Steps 1: (setp) and 3: (usep) interfere on (p) at 1.000;0.000: (setp) [1.000]|0.000: (other) [1.005]|1.009: (usep) [1.000]
0;Plan valid;0.000: (setp) [1.000]|1.000: (setp-first) [1.000]
0;Plan valid;0.000: (delp) [1.000]|1.000: (delp-first) [1.000]
0;Plan valid;4.000: (setq) [1.000]
1;Plan invalid: Double effect on (p) at the same time!;0.000: (setp) [1.000]|1.000: (delp-first) [1.000]
1;Plan invalid: Double effect on (q) at the same time!;4.000: (delq) [1.000]
1;Plan invalid: Steps 1: (setp) and 2: (delp-first) interfere on (p) at 1.000;0.000: (setp) [1.000]|1.005: (delp-first) [1.000]
1;Plan invalid: The start and end of step 1: (unsetp-self) interfere on (p) at 0.000;0.000: (unsetp-self) [0.000]
0;Plan valid;0.000: (resetp-self) [0.000]
1;Plan invalid: Step 1: (delq) and the timed initial literal at 5.000 interfere on (q) at 5.000;4.009: (delq) [1.000]
0;Plan valid;4.010: (delq) [1.000]
1;Plan invalid: Step 1: (delq) and the timed initial literal at 5.000 interfere on (q) at 4.991;3.991: (delq) [1.000]
0;Plan valid;3.990: (delq) [1.000]
CASES

# The plans the planner orders partially are judged pairwise too: setp ends at
# 1.000, other at 1.005, and usep starts at 1.010 reading what setp adds.
for mode in -d -r; do
  output=$("$tool" "$fixtures/chain_domain.pddl" "$fixtures/chain_problem.pddl" $mode 2>&1)
  actual=$?
  if [ "$actual" != 0 ] || [ "$(printf '%s\n' "$output" | tail -n 1)" != "; Plan valid" ]; then
    printf 'FAILED: planning with %s, exit %s:\n%s\n' "$mode" "$actual" "$output"
    failed=1
  fi
done

# An over-all condition of a step of duration 0 holds over nothing, and the
# planners print such a step with the verdict they print.
for plan in "0.000: (a) [0.000]|valid" "0.000: (a) [1.000]/1.500: (b) [0.000]|valid" \
  "0.000: (a) [1.000]/1.500: (b) [1.000]|invalid"; do
  printf '%s\n' "${plan%|*}" | tr '/' '\n' > "$scratch/plan"
  first=$("$tool" --validate "$scratch/plan" "$fixtures/zero_overall_domain.pddl" \
    "$fixtures/zero_overall_problem.pddl" 2>&1 | head -n 1)
  case "$first" in
    "Plan ${plan#*|}"*) ;;
    *) printf 'FAILED: %s: %s\n' "$plan" "$first"; failed=1 ;;
  esac
done
# Each planned text is checked again as a plan file: the verdict the command
# prints after a plan is that of its text.
planned() {  # domain problem options...
  domain=$1 problem=$2
  shift 2
  output=$("$tool" "$domain" "$problem" "$@" 2>&1)
  actual=$?
  printf '%s\n' "$output" | grep -v '^;' > "$scratch/planned"
  again=$("$tool" --validate "$scratch/planned" "$domain" "$problem" 2>&1 | head -n 1)
  if [ "$actual" != 0 ] || [ "$(printf '%s\n' "$output" | tail -n 1)" != "; Plan valid" ] ||
    [ "$again" != "Plan valid" ]; then
    printf 'FAILED: planning %s with %s, exit %s:\n%s\n%s\n' "$domain" "$*" "$actual" \
      "$output" "$again"
    failed=1
  fi
}
for options in "" "-a smt" "-d"; do
  # shellcheck disable=SC2086
  planned "$fixtures/zero_overall_domain.pddl" "$fixtures/zero_overall_problem.pddl" $options
done

# A timed literal at 0 is a happening at 0, as PDDL validators run it: a step
# that reads its atom starts plan-epsilon after it, and every planner puts it
# there.
zero="$fixtures/literal_at_zero_domain.pddl $fixtures/literal_at_zero_problem.pddl"
for case in "0.000: (a) [1.000]|Plan invalid: Condition (p) is violated!" "0.009: (a) [1.000]|Plan invalid: Step 1: (a) and the timed initial \
literal at 0.000 interfere on (p) at 0.000" "0.010: (a) [1.000]|Plan valid"; do
  printf '%s\n' "${case%%|*}" > "$scratch/plan"
  # shellcheck disable=SC2086
  first=$("$tool" --validate "$scratch/plan" $zero 2>&1 | head -n 1)
  [ "$first" = "${case#*|}" ] || { printf 'FAILED: %s: %s\n' "${case%%|*}" "$first"; failed=1; }
done
for options in "" "-a didoror" "-a didoror -A hff" "-a iw" "-a smt"; do
  # shellcheck disable=SC2086
  planned $zero $options
done

# A bound on the duration at the end reads at the end: every mode keeps it
# plan-epsilon from an effect there on what it reads.
for options in "" "-d" "-r"; do
  # shellcheck disable=SC2086
  planned "$fixtures/end_bound_domain.pddl" "$fixtures/end_bound_problem.pddl" $options
done
# It reads the values there, which a step that (a) outlasts moves after (a)
# opens: raised, the plan that needs them; lowered below what (a) must last,
# no plan.
for options in "" "-d" "-r"; do
  # shellcheck disable=SC2086
  planned "$fixtures/end_bound_raised_domain.pddl" "$fixtures/end_bound_raised_problem.pddl" \
    $options
  # shellcheck disable=SC2086
  output=$("$tool" "$fixtures/end_bound_lowered_domain.pddl" \
    "$fixtures/end_bound_lowered_problem.pddl" $options 2>&1)
  actual=$?
  if [ "$actual" != 3 ] || [ "$output" != "No plan found" ]; then
    printf 'FAILED: a bound lowered before the end, with %s, exit %s:\n%s\n' "$options" \
      "$actual" "$output"
    failed=1
  fi
done
printf '0.000: (a) [2.000]\n0.000: (b) [2.000]\n' > "$scratch/plan"
first=$("$tool" --validate "$scratch/plan" "$fixtures/end_bound_domain.pddl" \
  "$fixtures/end_bound_problem.pddl" 2>&1 | head -n 1)
if [ "$first" != "Plan invalid: Steps 1: (a) and 2: (b) interfere on (d) at 2.000" ]; then
  printf 'FAILED: ends together: %s\n' "$first"
  failed=1
fi

# Thousands of independent steps at one instant, and one more that interferes
# with the last of them: the check finds that one contact among them all.
n=4000
{
  echo "(define (domain many) (:requirements :typing :durative-actions)"
  echo " (:types obj) (:predicates (ready ?o - obj) (done ?o - obj))"
  echo " (:durative-action work :parameters (?o - obj) :duration (= ?duration 1)"
  echo "  :condition (at start (ready ?o))"
  echo "  :effect (and (at start (not (ready ?o))) (at end (done ?o))))"
  echo " (:durative-action spoil :parameters (?o - obj) :duration (= ?duration 1)"
  echo "  :condition (and) :effect (at start (not (ready ?o)))))"
} > "$scratch/many_domain.pddl"
seq 0 $((n - 1)) | awk '{ print "0.000: (work o" $1 ") [1.000]" }' > "$scratch/many.plan"
{
  echo "(define (problem m) (:domain many)"
  echo " (:objects $(seq 0 $((n - 1)) | sed 's/^/o/' | tr '\n' ' ')- obj)"
  echo " (:init $(seq 0 $((n - 1)) | sed 's/.*/(ready o&)/' | tr '\n' ' '))"
  echo " (:goal (and $(seq 0 $((n - 1)) | sed 's/.*/(done o&)/' | tr '\n' ' '))))"
} > "$scratch/many_problem.pddl"
many() {  # expected_first_line
  first=$("$tool" --validate "$scratch/many.plan" "$scratch/many_domain.pddl" \
    "$scratch/many_problem.pddl" 2>&1 | head -n 1)
  [ "$first" = "$1" ] || { printf 'FAILED: %s steps: %s\n' "$n" "$first"; failed=1; }
}
many "Plan valid"
echo "0.005: (spoil o$((n - 1))) [1.000]" >> "$scratch/many.plan"
many "Plan invalid: Steps $n: (work o$((n - 1))) and $((n + 1)): (spoil o$((n - 1))) interfere \
on (ready o$((n - 1))) at 0.000"
exit $failed
