# Sourced by the command's shell tests: fail NAME [DETAIL] marks the test
# failed and says why; the test ends with "exit $failed".
failed=0
fail() {
  echo "FAILED: $1"
  [ -z "$2" ] || printf '%s\n' "$2"
  failed=1
}

# expect WHAT CODE TEXT ARGS...: the command "$tool" run with ARGS exits with
# CODE and prints exactly TEXT.
expect() {
  what=$1
  want_code=$2
  want_text=$3
  shift 3
  output=$("$tool" "$@" 2>&1)
  code=$?
  if [ "$code" != "$want_code" ] || [ "$output" != "$want_text" ]; then
    fail "$what: got $code:" "$output"
  fi
}

# epsilon_option ARGS...: "-e E" when ARGS give the plan-epsilon E, for
# reading a printed plan back at the plan-epsilon it was made with.
epsilon_option() {
  previous=
  for word in "$@"; do
    [ "$previous" = -e ] && printf -- '-e %s' "$word"
    previous=$word
  done
}
