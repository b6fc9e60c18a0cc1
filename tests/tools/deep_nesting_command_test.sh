#!/bin/sh
# The command-line driver on deep and on long expressions: a goal nested a
# million levels deep is refused with exit code 2 and the reason, never dying
# of it; a flat chain of one operator (a sum, a conjunction) is one level
# however long, and is planned (a hundred thousand terms here, to keep the
# sanitized run short). Each plan found passes the validator.
#   deep_nesting_command_test.sh DRAVO_PLAN
tool=$1
. "$(dirname "$0")/scratch.sh"
failed=0
nested="InvalidParameterError: expression nested too deeply"

cat > "$scratch/domain.pddl" <<'PDDL'
(define (domain switch) (:requirements :durative-actions :negative-preconditions)
 (:predicates (on))
 (:durative-action flip :parameters () :duration (= ?duration 5)
   :condition (at start (not (on))) :effect (at end (on))))
PDDL

for shape in and not; do
  awk -v shape="$shape" 'BEGIN {
    depth = 1000000
    printf "(define (problem p) (:domain switch) (:init) (:goal "
    for (i = 0; i < depth; ++i) printf "(%s ", shape
    printf "(on)"
    for (i = 0; i < depth; ++i) printf ")"
    print "))"
  }' > "$scratch/problem.pddl"
  output=$("$tool" "$scratch/domain.pddl" "$scratch/problem.pddl" 2>&1)
  code=$?
  if [ "$code:$output" != "2:$nested" ]; then
    echo "FAILED: a goal of a million nested '$shape': got $code:"
    echo "$output" | head -c 2000
    failed=1
  fi
done

# chain COUNT FIRST SEPARATOR OPERAND LAST: the text FIRST, COUNT operands
# with SEPARATOR between them, then LAST.
chain() {
  awk -v count="$1" -v first="$2" -v separator="$3" -v operand="$4" -v last="$5" 'BEGIN {
    printf "%s%s", first, operand
    for (i = 1; i < count; ++i) printf "%s%s", separator, operand
    print last
  }'
}

# A sum of ones, as written in a problem without actions (the case that
# reproduces the refusal), and as a condition and an effect of an action.
sum_problem() {
  chain "$1" "fluent integer x;
[start] x := " " + " 1 ";
[end] x > 0;"
}
sum_action_problem() {
  chain "$1" "fluent integer x;
fluent integer y;
[start] y := 1;
[start] x := 0;
action a() { duration := 5; [end] x := " " + " y "; };
[end] x >= $1;"
}
conjunction_problem() {
  chain "$1" "fluent boolean g;
[start] g := false;
action a() { duration := 5; [end] g := true; };
[end] " " and " g ";"
}
# Parentheses nest: operators that alternate are a level each.
nested_problem() {
  awk -v depth="$1" 'BEGIN {
    print "fluent boolean g;\n[start] g := false;"
    print "action a() { duration := 5; [end] g := true; };"
    printf "[end] "
    for (i = 0; i < depth; ++i) printf "g %s (", i % 2 ? "or" : "and"
    printf "g"
    for (i = 0; i < depth; ++i) printf ")"
    print ";"
  }'
}

# plans NAME PLAN: the problem in $scratch/NAME.anml is planned, the plan
# printed is PLAN and the validator takes it.
plans() {
  output=$("$tool" "$scratch/$1.anml" 2>&1)
  code=$?
  if [ "$code" != 0 ] || [ "$output" != "$2${2:+
}Plan valid" ]; then
    echo "FAILED: planning $1: got $code:"
    echo "$output" | head -c 2000
    failed=1
    return
  fi
  printf '%s\n' "$2" > "$scratch/$1.plan"
  verdict=$("$tool" --validate "$scratch/$1.plan" "$scratch/$1.anml" 2>&1)
  if [ "$verdict" != "Plan valid" ]; then
    echo "FAILED: validating the plan of $1: $verdict"
    failed=1
  fi
}

# refused NAME: reading $scratch/NAME.anml ends in the nesting refusal.
refused() {
  output=$("$tool" "$scratch/$1.anml" 2>&1)
  code=$?
  if [ "$code:$output" != "2:$nested" ]; then
    echo "FAILED: $1 should be refused: got $code:"
    echo "$output" | head -c 2000
    failed=1
  fi
}

sum_problem 1998 > "$scratch/sum1998.anml"
sum_problem 1999 > "$scratch/sum1999.anml"
sum_problem 100000 > "$scratch/sum100000.anml"
sum_action_problem 100000 > "$scratch/sum_effect.anml"
conjunction_problem 2000 > "$scratch/and2000.anml"
conjunction_problem 100000 > "$scratch/and100000.anml"
nested_problem 1000000 > "$scratch/nested.anml"
nested_problem 1999 > "$scratch/nested1999.anml"
nested_problem 1998 > "$scratch/nested1998.anml"

plans sum1998 ""
plans sum1999 ""
plans sum100000 ""
plans sum_effect "0: a() [5]"
plans and2000 "0: a() [5]"
plans and100000 "0: a() [5]"
plans nested1998 "0: a() [5]"
refused nested1999
refused nested
exit $failed
