#!/bin/sh
# The command line of the driver: its help, its refusals, -T, the search's
# progress on a terminal, and running out of memory.
#   command_line_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
fixtures=$2
failed=0
fail() {
  echo "FAILED: $1"
  [ -z "$2" ] || printf '%s\n' "$2"
  failed=1
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

robots="$fixtures/api/robots_domain.pddl $fixtures/api/robots_problem.pddl"

# The help is the tool's own: its usage first, the planners it runs and the
# options they honour; nothing of the library's other functions, algorithms
# or output formats.
help=$("$tool" --help 2>&1)
code=$?
[ "$code" = 0 ] || fail "--help exits $code" "$help"
first=$(printf '%s\n' "$help" | head -n 1)
[ "$first" = "usage: $tool PROBLEM.anml" ] || fail "--help starts with: $first"
for word in --validate "ftp:" "didoror:" "smt:" --time-triggered --ftp-heuristic \
    --didoror-heuristic --smt-max-horizon --logging-level; do
  case "$help" in *"$word"*) ;; *) fail "--help does not name $word" ;; esac
done
for word in code-generate convert-to transform trace-to-plan repl ctp rlftp smt-incr \
    uppaal --target --mission; do
  case "$help" in *"$word"*) fail "--help names $word" ;; esac
done

# refused WHAT PATTERN ARGS...: exit 2 with one line on standard error that
# matches PATTERN, nothing on standard output.
refused() {
  what=$1
  pattern=$2
  shift 2
  "$tool" "$@" > "$scratch/out" 2> "$scratch/err"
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
refused "an unknown option" "*--no-such-option*" $robots --no-such-option
refused "a value outside the allowed list" "*--ftp-heuristic*nosuch*" $robots --ftp-heuristic nosuch
refused "an algorithm outside the allowed list" "*--algorithm*nosuch*" $robots -a nosuch
refused "a level that is no number" "*--logging-level*many*" $robots -l many
refused "an option without its value" "*--smt-max-horizon*" $robots -a smt --smt-max-horizon
refused "a directory as the problem" "File '$fixtures/api' cannot be read!" "$fixtures/api"
for algorithm in ctp rlftp smt-incr; do
  refused "the algorithm $algorithm" \
    "InvalidParameterError: The algorithm $algorithm is not supported by this tool (it runs ftp, didoror, iw, smt)" \
    $robots -a "$algorithm"
done

# -T: every planner's plan printed time-triggered, with the verdict on it.
for algorithm in ftp didoror iw smt; do
  output=$("$tool" $robots -a "$algorithm" -T 2>&1)
  code=$?
  case "$code $output" in
    "0 "[0-9]*": action_move(l1, l2) [5]
Plan valid") ;;
    *) fail "-T with $algorithm: got $code" "$output" ;;
  esac
done

# On a terminal the search shows its progress unless -l 0 says otherwise;
# elsewhere it stays silent (the other tests of the tool compare whole
# outputs). script(1) runs the tool on a pseudo-terminal.
on_terminal() {
  script -qec "$*" /dev/null
}
output=$(on_terminal "$tool" $robots)
case "$output" in
  *" INFO: "*"Plan valid"*) ;;
  *) fail "no progress lines on a terminal" "$output" ;;
esac
output=$(on_terminal "$tool" $robots -l 0)
case "$output" in
  *" INFO: "*) fail "progress lines on a terminal with -l 0" "$output" ;;
  *"Plan valid"*) ;;
  *) fail "no plan on a terminal with -l 0" "$output" ;;
esac

# A search that logs its progress many times a second shows a line every few
# seconds on a terminal; it is stopped after 7 s.
endless="$fixtures/planning/endless.anml"
output=$(timeout 7 script -qec "$tool $endless --ftp-heuristic blind" /dev/null 2> /dev/null)
shown=$(printf '%s\n' "$output" | grep -c ' INFO: ')
logged=$(timeout 7 "$tool" "$endless" --ftp-heuristic blind -l 3 2>&1 | grep -c ' INFO: ')
if [ "$shown" -lt 1 ] || [ "$shown" -gt 4 ] || [ "$logged" -le 4 ]; then
  fail "progress lines in 7 s: $shown shown, $logged logged with -l 3" "$output"
fi

# Out of memory: the tool says so and what it was doing. A grounding of
# 60^5 actions needs far more than the limit, and needs it at once. The
# address sanitizer cannot run under such a limit, so a sanitized build skips
# this.
if ldd "$tool" 2> /dev/null | grep -q libasan; then
  echo "skipped: running out of memory under the address sanitizer"
else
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
  [ "$code" = 2 ] && [ "$output" = "Out of memory while grounding the problem" ] \
    || fail "out of memory: got $code" "$output"
fi

exit $failed
