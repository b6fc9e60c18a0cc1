#!/bin/sh
# The command-line driver on a goal nested a million levels deep: it refuses
# the problem with exit code 2 and the reason, and never dies of it.
#   deep_nesting_command_test.sh DRAVO_PLAN
tool=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failed=0

cat > "$folder/domain.pddl" <<'PDDL'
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
  }' > "$folder/problem.pddl"
  output=$("$tool" "$folder/domain.pddl" "$folder/problem.pddl" 2>&1)
  code=$?
  if [ "$code:$output" != "2:InvalidParameterError: expression nested too deeply" ]; then
    echo "FAILED: a goal of a million nested '$shape': got $code:"
    echo "$output" | head -c 2000
    failed=1
  fi
done
exit $failed
