#!/bin/sh
# The planning form of the command-line driver: the plan it prints, the
# verdict after it, the plan file it writes, and the exit codes.
#   plan_command_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
fixtures=$2
. "$(dirname "$0")/failures.sh"

robots="$fixtures/api/robots_domain.pddl $fixtures/api/robots_problem.pddl"
expect "planning robots" 0 "0.000: (move l1 l2) [5.000]
; Plan valid" $robots --ftp-heuristic blind
expect "an unreachable goal" 3 "No plan found" \
  "$fixtures/planning/unreachable.anml" --ftp-heuristic blind
# A duration a little below zero (4.9999999 - 5) leaves the only action out.
negative="$fixtures/planning/negative_duration"
expect "a duration just below zero" 3 "No plan found" \
  "$negative/domain.pddl" "$negative/problem.pddl"
expect "a duration just below zero, smt up to a horizon" 3 "No plan found" \
  "$negative/domain.pddl" "$negative/problem.pddl" -a smt -H 4
for algorithm in "didoror -A hff" iw; do
  expect "a fixed duration just below zero with $algorithm" 3 "No plan found" \
    "$negative/fixed.anml" -a $algorithm
done
# A fluent over a type without objects: the SMT planner refuses the problem
# as it stands, as no fault of its own.
empty="$fixtures/planning/empty_type"
expect "a type without objects with smt" 2 \
  "InvalidParameterError: A parameter have no possible instances: _param_c in fluent rested" \
  "$empty/domain.pddl" "$empty/problem.pddl" -a smt

# The other planners: each plan is followed by the validator's verdict.
for algorithm in didoror iw smt; do
  output=$("$tool" $robots -a "$algorithm" 2>&1)
  code=$?
  case "$output" in
    *"(move l1 l2)"*"Plan valid") ;;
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
The duration of (ac1 a00) is given by a function, (fu0): this planner does not take a \
duration given by a function." $function_duration -a $algorithm
done

# The forward planner at plan-epsilons of its layout's unit duration and
# above: a plan, and the verdict that checks separation at that plan-epsilon.
sat_dir="$fixtures/pddl/bench/satellite-time-simple"
trucks="$fixtures/planning/trucks_fuel"
for epsilon in 1.01 2 10; do
  for problem in "$sat_dir/domain.pddl $sat_dir/instance-1.pddl" \
                 "$trucks/domain.pddl $trucks/problem.pddl"; do
    output=$("$tool" $problem -e $epsilon 2>&1)
    code=$?
    case "$output" in
      *"; Plan valid") ;;
      *) code=failed ;;
    esac
    if [ "$code" != 0 ]; then
      echo "FAILED: planning $problem at plan-epsilon $epsilon: got $code:"
      echo "$output"
      failed=1
    fi
  done
done

# A step shorter than plan-epsilon that makes at its start what it needs over
# all and what it makes again at its end: PDDL 2.1 keeps no plan-epsilon
# between a step's own start and end, nor the verdict after the plan.
short="$fixtures/planning/short_step"
for run in "-e 1.01" "-e 2" "-e 2 -d" "-e 1.01 -r" "-e 2 -B hff"; do
  expect "a step shorter than plan-epsilon, $run" 0 "0.000: (a) [1.000]
; Plan valid" "$short/domain.pddl" "$short/problem.pddl" $run
done
expect "a step shorter than the default plan-epsilon" 0 "0.000: (a) [0.0099]
; Plan valid" "$short/domain-short.pddl" "$short/problem.pddl"

# An action whose duration bounds are empty at first, until another step
# raises the bound: the heuristics that narrow the actions to open keep the
# step that raises it.
raised="$fixtures/planning/duration_bound_raised"
for run in "" "-B hff" "-d" "-B hmax"; do
  expect "a duration bound raised by another step, $run" 0 "0.000: (b) [0.500]
0.510: (a) [1.000]
; Plan valid" "$raised/domain.pddl" "$raised/problem.pddl" $run
done
expect "a duration bound raised by another step, -e 2" 0 "0.000: (b) [0.500]
2.500: (a) [1.000]
; Plan valid" "$raised/domain.pddl" "$raised/problem.pddl" -e 2
expect "an at-end duration bound raised by another step" 0 "0.000: (b) [0.500]
0.510: (a) [1.000]
; Plan valid" "$raised/domain-at-end.pddl" "$raised/problem.pddl"

# The printed plan is the plan validated: times and durations as decimals,
# exact where they end (2.098, not 2.1), and a duration of 10/3 rounded far
# enough for the printed text to validate when read back; a duration is the
# distance between its rounded start and its rounded end. For PDDL problems
# the steps are written as PDDL planners print them, with at least three
# places.
text="$fixtures/plan_text"
rounding="$text/rounding_domain.pddl $text/rounding_problem.pddl"
thirds="$text/thirds_domain.pddl $text/thirds_problem.pddl"
expect "a duration off the hundredths" 0 "0.000: (a) [2.098]
2.108: (b) [1.004]
; Plan valid" $rounding
expect "durations of thirds" 0 "0.000: (a) [3.333333]
3.343333: (b) [0.333334]
; Plan valid" $thirds
# A duration of about 1e-27 rounds to 0 at any number of places: it prints as
# the smallest decimal the verdict takes for it, never as 0.
expect "a positive duration far below the last place" 0 "0.000: (a) [0.000001]
; Plan valid" "$text/far_below_places_domain.pddl" \
  "$text/far_below_places_problem.pddl"
expect "durations of thirds as exact rationals" 0 "0: action_a() [10/3]
1003/300: action_b() [1/3]
; Plan valid" $thirds -R

. "$(dirname "$0")/scratch.sh"

# reads_back WHAT PROBLEM... -- ARGS...: the output saved is a plan that PDDL
# tools read: each line a step in plain decimals or a "; " comment (the
# partial-order plan before its schedule, the verdict), the verdict
# "; Plan valid"; --validate reads the whole output back as valid, and the
# plan file of --output-plan too. The steps are left in $scratch/scheduled.
# --validate is given the run's plan-epsilon, which interfering happenings
# of the plan keep between them.
reads_back() {
  what=$1
  shift
  problem=
  while [ "$1" != -- ]; do problem="$problem $1"; shift; done
  shift
  epsilon=$(epsilon_option "$@")
  "$tool" $problem "$@" --output-plan "$scratch/saved" > "$scratch/printed" 2>&1
  code=$?
  grep -v '^; ' "$scratch/printed" > "$scratch/scheduled"
  verdict=$(tail -n 1 "$scratch/printed")
  odd=$(grep -cvE '^[0-9]+\.[0-9]{3,}: \([^()]+\) \[[0-9]+\.[0-9]{3,}\]$' "$scratch/scheduled")
  again=$("$tool" --validate "$scratch/printed" $problem $epsilon 2>&1)
  saved=$("$tool" --validate "$scratch/saved" $problem $epsilon 2>&1)
  if [ "$code" != 0 ] || [ "$verdict" != "; Plan valid" ] || [ "$odd" != 0 ] ||
    [ "$again" != "Plan valid" ] || [ "$saved" != "Plan valid" ]; then
    echo "FAILED: $what: got $code, $odd lines that are no decimal step, read back: $again;" \
      "the plan file: $saved"
    cat "$scratch/printed"
    failed=1
  fi
}
for algorithm in ftp didoror iw smt; do
  reads_back "the rounding case with $algorithm" $rounding -- -a "$algorithm"
done
for algorithm in didoror iw; do
  reads_back "the rounding case with $algorithm, -T" $rounding -- -a "$algorithm" -T
done
reads_back "a step shorter than plan-epsilon" $short/domain.pddl $short/problem.pddl -- -e 2
reads_back "durations of thirds" $thirds --
reads_back "durations of thirds with a quantum of a third" $thirds -- -e 1/3

# A number the command took is printed and its text read back whatever its
# length: a duration of 998 digits, a plan-epsilon of 998 digits, times that
# carry past 1,000 digits (a duration of 500 + 500 nines, then plan-epsilon),
# and a long duration and a long plan-epsilon added. The plan reader's limit
# on digits covers every number computed from numbers the problem reader and
# -e take; those keep theirs, and a number past either is refused in one line
# that places it.
digits() { printf "$1%.0s" $(seq "$2"); }
printf '%s\n' "(define (domain nd) (:requirements :durative-actions :fluents)" \
  "(:predicates (g)) (:functions (f)) (:durative-action a :parameters ()" \
  "  :duration (= ?duration (f)) :condition (and) :effect (at end (g))))" \
  > "$scratch/long_domain.pddl"
printf '(define (problem np) (:domain nd) (:init (= (f) 1%s)) (:goal (g)))\n' \
  "$(digits 0 997)" > "$scratch/long_problem.pddl"
expect "a duration of 998 digits" 0 "0.000: (a) [1$(digits 0 997).000]
; Plan valid" "$scratch/long_domain.pddl" "$scratch/long_problem.pddl"
reads_back "a duration of 998 digits" "$scratch/long_domain.pddl" "$scratch/long_problem.pddl" --
ones=$(digits 1 998)
expect "a plan-epsilon of 998 digits" 0 "0.000: (drive-truck truck_2 site_b depot-A) [3.000]
$(digits 1 997)4.000: (drive-truck Truck-1 depot-A site_b) [3.000]
$(digits 2 997)8.000: (drive-truck Truck-1 site_b Site-C) [3.000]
; Plan valid" "$trucks/domain.pddl" "$trucks/problem.pddl" -e "$ones"
reads_back "a plan-epsilon of 998 digits" "$trucks/domain.pddl" "$trucks/problem.pddl" -- -e "$ones"
# long_trucks DURATION: the trucks' domain with that duration.
long_trucks() {
  sed "s/(= ?duration 3)/(= ?duration $1)/" "$trucks/domain.pddl" > "$scratch/trucks_domain.pddl"
}
long_trucks "$(digits 9 500).$(digits 9 500)"
reads_back "a duration of 500 + 500 digits, the next time of 1,001" \
  "$scratch/trucks_domain.pddl" "$trucks/problem.pddl" --
tiny_epsilon="0.00002$(digits 0 993)1"
for case in "999 -e 0.01" "1000 -e 0.01" "998 -e 0.005" "1000 -e $tiny_epsilon"; do
  set -- $case
  long_trucks "$(digits 9 "$1")"
  reads_back "a duration of $1 digits at $2 $3" "$scratch/trucks_domain.pddl" "$trucks/problem.pddl" \
    -- "$2" "$3"
done
long_trucks "$(digits 9 1001)"
expect "a duration of 1,001 digits" 2 \
  "ParserError: $scratch/trucks_domain.pddl:8: A number of more than 1000 digits: $(digits 9 30)..." \
  "$scratch/trucks_domain.pddl" "$trucks/problem.pddl"
printf '0.000: (drive-truck truck_2 site_b depot-A) [3.000]\n%s: (drive-truck Truck-1 depot-A site_b) [3]\n' \
  "$(digits 1 3021)" > "$scratch/long_plan.txt"
expect "a plan's time past the plan reader's limit" 2 \
  "ParserError: $scratch/long_plan.txt:2: Number not correct (A number of more than 3020 digits: \
$(digits 1 30)...)" --validate "$scratch/long_plan.txt" "$trucks/domain.pddl" "$trucks/problem.pddl"
# A duration that multiplies long numbers is past it: no plan is printed
# that --validate would refuse.
printf '%s\n' "(define (domain nd) (:requirements :durative-actions :fluents)" \
  "(:predicates (g)) (:functions (f)) (:durative-action a :parameters ()" \
  "  :duration (= ?duration (* (f) (* (f) (* (f) (f))))) :condition (and) :effect (at end (g))))" \
  > "$scratch/product_domain.pddl"
expect "a duration of 3,989 digits" 2 "The plan found has no text that reads back: ParserError: \
Number not correct (A number of more than 3020 digits: 1$(digits 0 29)...) at line 1" \
  "$scratch/product_domain.pddl" "$scratch/long_problem.pddl"
# The partial-order plan before the schedule has decimals too.
constant_thirds="$text/constant_thirds_domain.pddl $text/constant_thirds_problem.pddl"
for algorithm in didoror iw; do
  expect "the partial-order plan of thirds with $algorithm" 0 "; Steps to execute:
;  1) (a) with duration 3.333333
;  2) (b) with duration 0.666667
; Subject to:
;  2 > 1
; Scheduled as:
0.000: (a) [3.333333]
3.334333: (b) [0.666667]
; Plan valid" $constant_thirds -a $algorithm -e 0.001
done

# A competition instance planned by the partial-order planners: the output
# saved reads as the scheduled plan.
satellite="$fixtures/pddl/bench/satellite-time-simple"
satellite="$satellite/domain.pddl $satellite/instance-1.pddl"
reads_back "satellite with the best-first planner" $satellite -- -a didoror -A hff
reads_back "satellite with iterated width" $satellite -- -a iw

# Names as the PDDL files spell them ('-' is '_' to the reader), read back by
# --validate, and every name found as written in the files.
spelling="$text/spelling_domain.pddl $text/spelling_problem.pddl"
expect "names spelled as the files spell them" 0 "0.000: (drive-truck Truck-1 depot-A site_b) [3.000]
3.010: (drive-truck Truck-1 site_b site-C) [3.000]
; Plan valid" $spelling
reads_back "names spelled as the files spell them" $spelling --
for name in $(sed 's/.*(\(.*\)).*/\1/' "$scratch/scheduled"); do
  grep -qE "(^|[ (])$name([ )]|\$)" $spelling ||
    { echo "FAILED: $name is not spelled so in the files"; failed=1; }
done
expect "the library's form with exact numbers" 0 "0: action_drive_truck(Truck_1, depot_A, site_b) [3]
301/100: action_drive_truck(Truck_1, site_b, site_C) [3]
; Plan valid" $spelling -R

# kept_apart WHAT EPSILON PROBLEM... -- ARGS...: in the printed text every
# duration is positive and any two distinct happenings (starts and ends) are
# at least EPSILON apart, as they are in the plans of these problems.
kept_apart() {
  what=$1
  epsilon=$2
  shift 2
  reads_back "$what" "$@"
  awk -v epsilon="$epsilon" -F: '
    { start = $1 + 0; duration = $0; sub(/.*\[/, "", duration); sub(/\].*/, "", duration)
      if (duration + 0 <= 0) { print "duration " duration " in: " $0; bad = 1 }
      times[sprintf("%.12f", start)] = 1; times[sprintf("%.12f", start + duration)] = 1 }
    END {
      n = 0; for (k in times) sorted[++n] = k + 0
      for (i = 2; i <= n; i++) { t = sorted[i]
        for (j = i - 1; j > 0 && sorted[j] > t; j--) sorted[j + 1] = sorted[j]
        sorted[j + 1] = t }
      for (i = 2; i <= n; i++)
        if (sorted[i] - sorted[i - 1] < epsilon - 1e-9) {
          printf "happenings at %.9f and %.9f\n", sorted[i - 1], sorted[i]; bad = 1 }
      exit bad }' "$scratch/scheduled" > "$scratch/apart" ||
    { echo "FAILED: $what:"; cat "$scratch/apart" "$scratch/printed"; failed=1; }
}
# A quantum without a finite decimal: no rounding to nearest keeps 4/3 a
# third after 1, so the later happenings are raised; a step's end moves with
# its start, which keeps the duration.
third="$text/epsilon_third_domain.pddl $text/epsilon_third_problem.pddl"
expect "a quantum of a third" 0 "0.000: (move l0 l1) [1.000]
1.333334: (move l1 l2) [1.000]
2.666668: (move l2 l3) [1.000]
; Plan valid" $third -e 1/3
kept_apart "a quantum of a third" 0.3333333333 $third -- -e 1/3
tiny="$text/tiny_duration_domain.pddl $text/tiny_duration_problem.pddl"
expect "a duration of 1/30000000" 0 "0.000: (a) [0.00000003]
; Plan valid" $tiny
gap="$text/thirds_gap_domain.pddl $text/thirds_gap_problem.pddl"
kept_apart "a duration of 1/30000000" 0 $tiny --
kept_apart "moves of 2/3 a quantum apart" 0.001 $gap -- -e 0.001
# The smallest quantum taken keeps moves of 2/3 apart through the validator's
# rounding of event times, in decimals and in exact numbers.
kept_apart "moves of 2/3 the smallest quantum apart" 0.00002 $gap -- -e 0.00002
output=$("$tool" $gap -e 0.00002 -R 2>&1)
[ "$(printf '%s\n' "$output" | tail -n 1)" = "; Plan valid" ] ||
  { echo "FAILED: moves of 2/3 the smallest quantum apart, exact:"; echo "$output"; failed=1; }
kept_apart "optimal SMT moves of 2/3" 0.001 $gap -- -a smt -O -H 12 -e 0.001
kept_apart "best-first thirds" 0.001 $constant_thirds -- -a didoror -e 0.001

# --output-plan writes the lines printed, without the verdict, in a form that
# --validate reads back; a file that cannot be written is refused at once.
"$tool" $rounding -a didoror --output-plan "$scratch/plan.txt" > "$scratch/printed" 2>&1
sed -n '/^; Scheduled as:$/,$p' "$scratch/printed" | sed '1d;$d' > "$scratch/scheduled"
if ! cmp -s "$scratch/plan.txt" "$scratch/scheduled" || [ ! -s "$scratch/plan.txt" ]; then
  echo "FAILED: the plan file differs from the plan printed:"
  cat "$scratch/printed" "$scratch/plan.txt"
  failed=1
fi
expect "the plan file read back" 0 "Plan valid" --validate "$scratch/plan.txt" $rounding
expect "a plan file in a missing folder" 2 \
  "File '$scratch/none/plan.txt' cannot be written (No such file or directory)" \
  $rounding --output-plan "$scratch/none/plan.txt"
echo stale > "$scratch/stale.txt"
expect "no plan with a plan file" 3 "No plan found" \
  "$fixtures/planning/unreachable.anml" --ftp-heuristic blind --output-plan "$scratch/stale.txt"
[ -s "$scratch/stale.txt" ] && { echo "FAILED: a plan file kept without a plan"; failed=1; }
exit $failed
