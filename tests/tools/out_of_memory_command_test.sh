#!/bin/sh
# Out of memory: the command says so and what it was doing. A grounding of
# 60^5 actions needs far more than the limit, and needs it at once.
#   out_of_memory_command_test.sh DRAVO_PLAN
# The address sanitizer cannot run under such a limit, nor let a failed
# allocation throw: a sanitized command is skipped (exit 77), and a sanitized
# build runs this test on a plain copy of the command that it builds.
tool=$1
if ldd "$tool" 2> /dev/null | grep -q libasan; then
  echo "skipped: $tool links the address sanitizer"
  exit 77
fi
. "$(dirname "$0")/scratch.sh"
objects=$(seq -f 'o%g' 1 60 | tr '\n' ' ')
cat > "$scratch/domain.pddl" <<PDDL
(define (domain wide)
  (:requirements :typing :durative-actions)
  (:types thing)
  (:predicates (done))
  (:durative-action mark
    :parameters (?a ?b ?c ?d ?e - thing)
    :duration (= ?duration 1)
    :condition (at start (not (done)))
    :effect (at end (done))))
PDDL
cat > "$scratch/problem.pddl" <<PDDL
(define (problem wide-1)
  (:domain wide)
  (:objects $objects - thing)
  (:init)
  (:goal (done)))
PDDL
output=$( (ulimit -v 400000; "$tool" "$scratch/domain.pddl" "$scratch/problem.pddl") 2>&1)
code=$?
if [ "$code" != 2 ] || [ "$output" != "Out of memory while grounding the problem" ]; then
  echo "FAILED: out of memory: got $code"
  printf '%s\n' "$output" | head -c 2000
  exit 1
fi
