#!/bin/sh
# The command line of the driver: its help, its refusals, -T and the search's
# progress on a terminal.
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

# The help is the tool's own: its usage first, the planners it runs and
# exactly the options it honours, nothing of the library's other functions,
# algorithms or output formats.
help=$("$tool" --help 2>&1)
code=$?
[ "$code" = 0 ] || fail "--help exits $code" "$help"
first=$(printf '%s\n' "$help" | head -n 1)
[ "$first" = "usage: $tool PROBLEM.anml" ] || fail "--help starts with: $first"
for word in --validate "ftp:" "didoror:" "smt:"; do
  case "$help" in *"$word"*) ;; *) fail "--help does not name $word" ;; esac
done
for word in code-generate convert-to transform trace-to-plan repl ctp rlftp smt-incr uppaal; do
  case "$help" in *"$word"*) fail "--help names $word" ;; esac
done
honoured="--algorithm --didoror-goals-serialization --didoror-heuristic
--disable-prune-actions --ftp-deordering --ftp-deordering-plan --ftp-diamond --ftp-heuristic
--help --iw-disable-tuple-computation-in-initial-states --logging-level --output-plan
--plan-epsilon --rational-precision --simultaneity --smt-max-horizon --smt-optimal
--time-triggered --validate --weak-equality --weight"
listed=$(printf '%s\n' "$help" | grep -oE -- '--[a-z-]+' | sort -u | tr '\n' ' ')
[ "$listed" = "$(printf '%s\n' $honoured | sort -u | tr '\n' ' ')" ] ||
  fail "--help lists other options than those honoured" "$listed"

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

# Options of the library that this command would take and ignore, in each of
# the forms the option parser reads.
not_taken() {
  refused "the option $1" "This command does not take the option $1; --help lists those it takes" \
    $robots "$@"
}
not_taken --output o.txt
not_taken --target uppaal
not_taken --mission
not_taken -M
not_taken --rlftp-model m
not_taken -m m
not_taken --smt-optimization-rounds 3
not_taken -D
not_taken -v
refused "an option with its value after =" "*take the option --plan;*" $robots --plan=p.txt
refused "a flag of several letters" "*take the option -M;*" $robots -dM
[ ! -e o.txt ] || fail "--output wrote o.txt"

# Options of another planner than the one chosen.
refused "an option of ftp with smt" \
  "The option --ftp-heuristic acts on -a ftp, not on -a smt" $robots -a smt -B blind
refused "an option of didoror with ftp" \
  "The option --weight acts on -a didoror and -a iw, not on -a ftp" $robots -w 0.3
refused "pruning with didoror" \
  "The option --disable-prune-actions acts on -a ftp, not on -a didoror" $robots -a didoror -u
refused "an option of iw with didoror" \
  "The option --iw-disable-tuple-computation-in-initial-states acts on -a iw, not on -a didoror" \
  $robots -a didoror -c

# Values outside an option's range.
refused "a weight of 7" "The option --weight needs a number from 0 to 1, not 7" \
  $robots -a didoror -w 7
refused "a negative weight" "The option --weight needs a number from 0 to 1, not -0.5" \
  $robots -a iw --weight=-0.5
refused "a logging level of 6" "The option --logging-level needs a level from 0 to 5, not 6" \
  $robots -l 6
refused "a horizon without steps" "The option --smt-max-horizon needs a number of at least 3, not 2" \
  $robots -a smt -H 2
refused "a diamond below -1" "The option --ftp-diamond needs a number of at least -1, not -2" \
  $robots -j -2
refused "a learned ftp heuristic" \
  "This command does not take the ftp heuristic rlvalue (it takes hadd, hff, hmax, hlandmarks, hsize, blind)" \
  $robots -B hadd rlvalue
refused "a quantum of zero with didoror" \
  'InvalidParameterError: The option plan-epsilon needs a number above zero, not "0"' \
  $robots -a didoror -e 0

# A wrong number of files: one line and a pointer to --help.
files="Expected one ANML file or a PDDL domain and problem file, not"
refused "no file" "$files 0 files; --help shows the usage"
refused "three files" "$files 3 files; --help shows the usage" $robots extra.pddl
refused "--validate without files" "$files 0 files; --help shows the usage" --validate plan.txt
refused "--validate with three files" "$files 3 files; --help shows the usage" \
  --validate plan.txt $robots extra.pddl
refused "--validate alone" "--validate needs a plan file; --help shows the usage" --validate

# The forms the option parser reads are all taken.
for args in "-e0.05" "--plan-epsilon=0.05" "-dk" "-a iw -w1" "-a didoror --weight=0 -A hff -S"; do
  output=$("$tool" $robots $args 2>&1)
  case "$output" in
    *"Plan valid") ;;
    *) fail "the options $args" "$output" ;;
  esac
done

# -T: every planner's plan printed time-triggered, with the verdict on it.
for algorithm in ftp didoror iw smt; do
  output=$("$tool" $robots -a "$algorithm" -T 2>&1)
  code=$?
  case "$code $output" in
    "0 "[0-9]*.[0-9][0-9][0-9]": (move l1 l2) [5.000]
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

exit $failed
