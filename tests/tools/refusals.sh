# Sourced by the command's shell tests, after failures.sh and scratch.sh:
# refusals of one line, of "$tool" or of $run_as "$tool" when run_as is set.

# refused WHAT PATTERN ARGS...: exit 2 with one line on standard error that
# matches PATTERN, nothing on standard output; run by $run_as when set.
refused() {
  what=$1
  pattern=$2
  shift 2
  $run_as "$tool" "$@" > "$scratch/out" 2> "$scratch/err"
  code=$?
  text=$(cat "$scratch/err")
  lines=$(wc -l < "$scratch/err")
  case "$text" in
    $pattern) matched=1 ;;
    *) matched=0 ;;
  esac
  if [ "$code" != 2 ] || [ "$lines" != 1 ] || [ "$matched" != 1 ] || [ -s "$scratch/out" ]; then
    fail "$what: got $code, $lines lines" "$text"
  fi
}

# unreadable WHAT PATH MESSAGE: PATH refused with MESSAGE as each input,
# beside the readable inputs $domain, $problem and $robots (the two).
unreadable() {
  refused "$1 as the domain" "$3" "$2" "$problem"
  refused "$1 as the problem" "$3" "$domain" "$2"
  refused "$1 as the plan" "$3" --validate "$2" $robots
}
