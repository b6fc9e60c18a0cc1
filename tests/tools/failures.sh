# Sourced by the command's shell tests: fail NAME [DETAIL] marks the test
# failed and says why; the test ends with "exit $failed".
failed=0
fail() {
  echo "FAILED: $1"
  [ -z "$2" ] || printf '%s\n' "$2"
  failed=1
}
