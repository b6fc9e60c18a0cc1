#!/bin/sh
# The command's refusal of each bad PDDL input in fixtures/pddl_messages: one
# folder per case, holding domain.pddl and problem.pddl (or only one of them,
# given alone) and `expected`, the one line the command prints; it exits 2.
# Each runs from inside its folder, so that paths print as given.
#   pddl_messages_command_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
failed=0
for case in "$2"/pddl_messages/*/; do
  cd "$case" || exit 1
  files=""
  for file in domain.pddl problem.pddl; do
    [ -e "$file" ] && files="$files $file"
  done
  # shellcheck disable=SC2086 # the file names hold no blanks
  output=$("$tool" $files 2>&1)
  code=$?
  expected=$(cat expected)
  if [ "$code" != 2 ] || [ "$output" != "$expected" ]; then
    echo "FAILED: $case"
    printf '  expected 2:\n%s\n  got %s:\n%s\n' "$expected" "$code" "$output"
    failed=1
  fi
done
exit $failed
