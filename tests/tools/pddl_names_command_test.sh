#!/bin/sh
# The command's messages about PDDL problems name things as the files spell
# them: an unknown name with its file and line, a verdict's steps, atoms and
# times in PDDL's form. Each case is the whole output and the exit code of
# one run, from inside the fixtures folder so that paths print as given.
#   pddl_names_command_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
. "$(dirname "$0")/scratch.sh"
cd "$2/pddl_names" || exit 1
failed=0

expect() {  # expected_code expected_output args...
  code=$1
  text=$2
  shift 2
  output=$("$tool" "$@" 2>&1)
  actual=$?
  if [ "$actual" != "$code" ] || [ "$output" != "$text" ]; then
    echo "FAILED: $*"
    printf '  expected %s:\n%s\n  got %s:\n%s\n' "$code" "$text" "$actual" "$output"
    failed=1
  fi
}

# Names the reader does not know: one line, as the file spells the name.
expect 2 "ParserError: trucks_object_typo.pddl:4: unknown object site-bb" \
  trucks_domain.pddl trucks_object_typo.pddl
expect 2 "ParserError: trucks_predicate_typo.pddl:5: unknown predicate lnk" \
  trucks_domain.pddl trucks_predicate_typo.pddl
expect 2 "ParserError: trucks_type_typo.pddl:4: unknown type plase" \
  trucks_domain.pddl trucks_type_typo.pddl
expect 2 "ParserError: speed_domain.pddl:8: unknown function sped" \
  speed_domain.pddl speed_problem.pddl
expect 2 "ParserError: trucks_variable_typo_domain.pddl:8: unknown variable ?to-place" \
  trucks_variable_typo_domain.pddl trucks_problem.pddl
# '-' and '_' are different characters.
expect 2 "ParserError: trucks_dash_object.pddl:4: unknown object site-b" \
  trucks_domain.pddl trucks_dash_object.pddl
expect 2 "ParserError: trucks_case_twins.pddl:4: the names depot-A and depot-a differ only in \
case, which PDDL does not tell apart" \
  trucks_domain.pddl trucks_case_twins.pddl
# The checks of declarations compare names without case too.
expect 2 "ParserError: trucks_parameter_case_domain.pddl:7: ?FROM is declared twice (first at \
trucks_parameter_case_domain.pddl:6)" trucks_parameter_case_domain.pddl trucks_problem.pddl
two_kinds="types, predicates, functions and objects need names of their own"
expect 2 "ParserError: trucks_object_like_type.pddl:4: the object PLACE has the name of the type \
place (trucks_domain.pddl:3); $two_kinds" trucks_domain.pddl trucks_object_like_type.pddl
expect 2 "ParserError: trucks_object_like_predicate.pddl:4: the object LINK has the name of the \
predicate link (trucks_domain.pddl:4); $two_kinds" trucks_domain.pddl trucks_object_like_predicate.pddl
expect 2 "ParserError: trucks_type_like_predicate_domain.pddl:4: the predicate loc has the name of \
the type LOC (trucks_type_like_predicate_domain.pddl:3); $two_kinds" \
  trucks_type_like_predicate_domain.pddl trucks_problem.pddl

# A use that differs from one declaration only in case is that declaration.
plan="0.000: (drive-truck Truck-1 depot-A site_b) [3.000]
3.010: (drive-truck Truck-1 site_b Site-C) [3.000]
6.020: (drive-truck truck_2 site_b depot-A) [3.000]
; Plan valid"
expect 0 "$plan" trucks_domain.pddl trucks_problem.pddl
expect 0 "$plan" trucks_domain.pddl trucks_object_case.pddl
expect 0 "0.000: (drive-truck TRUCK-1 depot-A site_b) [3.000]
3.010: (drive-truck TRUCK-1 site_b Site-C) [3.000]
6.020: (drive-truck truck_2 site_b depot-A) [3.000]
; Plan valid" trucks_domain.pddl trucks_other_case.pddl

# Verdicts of --validate in PDDL's form.
depot="depot_domain.pddl depot_problem.pddl"
expect 0 "Plan valid" --validate depot_valid.plan $depot
expect 1 "Plan invalid: The step 0.000: (drive-truck Truck-1 depot-A site_b) [4.000] breaks its \
duration bound (= ?duration 3)" --validate depot_wrong_duration.plan $depot
expect 1 "Plan invalid: Condition (served site-C) is violated!" \
  --validate depot_goal_missed.plan $depot
expect 2 "ParserError: depot_unknown_action.plan:1: Action drive-trck not found" \
  --validate depot_unknown_action.plan $depot
expect 2 "ParserError: depot_underscore_action.plan:2: Action drive_truck not found" \
  --validate depot_underscore_action.plan $depot
expect 2 "ParserError: depot_underscore_object.plan:2: Parameter not correct: Truck_1" \
  --validate depot_underscore_object.plan $depot
# Names of megabytes are cut to their first 30 characters.
name_of() {  # length character
  head -c "$1" /dev/zero | tr '\0' "$2"
}
printf '0.000: (%s Truck-1) [1.000]\n' "$(name_of 5000000 d)" > "$scratch/action.plan"
printf '0.000: (drive-truck %s depot-A site_b) [3.000]\n' "$(name_of 10000000 o)" \
  > "$scratch/object.plan"
expect 2 "ParserError: $scratch/action.plan:1: Action $(name_of 30 d)... not found" \
  --validate "$scratch/action.plan" $depot
expect 2 "ParserError: $scratch/object.plan:1: Parameter not correct: $(name_of 30 o)..." \
  --validate "$scratch/object.plan" $depot
expect 1 "Plan invalid: Argument depot-A of the step 0.000: (drive-truck depot-A depot-A site_b) \
[3.000] is not of type truck" --validate depot_mistyped.plan $depot
expect 1 "Plan invalid: Condition (truck-at Truck-1 site_b) is violated!" \
  --validate depot_wrong_order.plan $depot
exit $failed
