#!/bin/sh
# The command line of the driver: its help, its refusals, -T and the search's
# progress on a terminal.
#   command_line_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
fixtures=$2
. "$(dirname "$0")/failures.sh"
. "$(dirname "$0")/scratch.sh"
. "$(dirname "$0")/refusals.sh"

robots="$fixtures/api/robots_domain.pddl $fixtures/api/robots_problem.pddl"

# The help is the tool's own: its usage first, the planners it runs and
# exactly the options it honours, nothing of the library's other functions,
# algorithms or output formats.
help=$("$tool" --help 2>&1)
code=$?
[ "$code" = 0 ] || fail "--help exits $code" "$help"
first=$(printf '%s\n' "$help" | head -n 1)
[ "$first" = "usage: $tool PROBLEM.anml" ] || fail "--help starts with: $first"
for word in --validate "ftp:" "didoror:" "smt:" "130 interrupted"; do
  case "$help" in *"$word"*) ;; *) fail "--help does not name $word" ;; esac
done
# didoror is greedy only at -w 1.
for word in code-generate convert-to transform trace-to-plan repl ctp rlftp smt-incr uppaal greedy; do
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

refused "an unknown option" "*--no-such-option*" $robots --no-such-option
refused "a value outside the allowed list" "*ftp heuristic nosuch (it takes*" $robots --ftp-heuristic nosuch
refused "a level that is no number" "*--logging-level*many*" $robots -l many
refused "an option without its value" "*--smt-max-horizon*" $robots -a smt --smt-max-horizon
refused "a directory as the problem" "File '$fixtures/api' cannot be read (Is a directory)" \
  "$fixtures/api"
# An algorithm the command does not run, in every form the parser reads: the
# list is the command's, not the library's.
for algorithm in nosuch ctp rlftp smt-incr; do
  for form in "-a $algorithm" "-a$algorithm" "--algorithm $algorithm" "--algorithm=$algorithm" \
    "-Ta $algorithm"; do
    refused "the algorithm $algorithm as $form" \
      "InvalidParameterError: The algorithm $algorithm is not supported by this tool (it runs ftp, didoror, iw, smt)" \
      $robots $form
  done
done
# A letter's value is not read with an '=' before it.
refused "-a=iw" "Write -a VALUE or --algorithm=VALUE, not -a=iw" $robots -a=iw
refused "-e=0.5" "Write -e VALUE or --plan-epsilon=VALUE, not -e=0.5" $robots -e=0.5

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
refused "the weight with smt" \
  "The option --weight acts on -a ftp, -a didoror and -a iw, not on -a smt" $robots -a smt -w 0.3
refused "pruning with didoror" \
  "The option --disable-prune-actions acts on -a ftp, not on -a didoror" $robots -a didoror -u
refused "an option of iw with didoror" \
  "The option --iw-disable-tuple-computation-in-initial-states acts on -a iw, not on -a didoror" \
  $robots -a didoror -c
# The forward and SMT planners' plans are time-triggered already.
for algorithm in ftp smt; do
  refused "-T with $algorithm" \
    "The option --time-triggered acts on -a didoror and -a iw, not on -a $algorithm" \
    $robots -a $algorithm -T
done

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
# A plan epsilon below what the validator resolves (it rounds event times to
# 5 decimal places, an end after its rounded start) would let dependent
# happenings merge there.
for epsilon in 0 -0.5 0.000004 0.00001 0.0000199 1e-7 1e-2 abc; do
  refused "a quantum of $epsilon" "The option --plan-epsilon needs a number of at least 0.00002 \
(twice the validator's resolution), written without an exponent, not $epsilon" $robots -a didoror -e $epsilon
done

# A quantum of more digits than any plan needs, shown by its start only.
long_epsilon=0.$(printf '%01000d' 1)
refused "a quantum of 1001 digits" "The option --plan-epsilon needs a number of at most 1000 \
digits, not 0.0000000000000000000000000000..." $robots -e "$long_epsilon"
refused "a quantum of 1001 digits to --validate" "The option --plan-epsilon needs a number of \
at most 1000 digits, not 0.0000000000000000000000000000..." \
  --validate "$fixtures/validation/robots_valid.plan" $robots -e "$long_epsilon"

# Option values as the user wrote them: each refusal names the option and
# what is wrong with its value (the words after the program name, then the
# line; an empty value would read as 0, a repeated option as its last).
plan="$fixtures/validation/robots_valid.plan"
given="The option"
while IFS='|' read -r words line; do
  eval "set -- $words"
  refused "$words" "$line" "$@"
done << EOF
$robots -w ''|$given -w (--weight) is given an empty value; --help shows what it takes
$robots -l ''|$given -l (--logging-level) is given an empty value; --help shows what it takes
$robots -j ''|$given -j (--ftp-diamond) is given an empty value; --help shows what it takes
$robots -a ''|$given -a (--algorithm) is given an empty value; --help shows what it takes
$robots --algorithm=|$given --algorithm is given an empty value; --help shows what it takes
$robots --output-plan ''|$given --output-plan is given an empty value; --help shows what it takes
$robots -B hff ''|$given -B (--ftp-heuristic) is given an empty value; --help shows what it takes
$robots -a|$given -a (--algorithm) needs a value after it
$robots -B nosuch|This command does not take the ftp heuristic nosuch (it takes hadd, hff, hmax, hlandmarks, hsize, blind)
-B hadd $robots|This command does not take the ftp heuristic $fixtures/api/robots_domain.pddl (it takes hadd, hff, hmax, hlandmarks, hsize, blind); its names run to the next option, so give -B after the files
--ftp-heuristic hff $robots -a ftp|This command does not take the ftp heuristic $fixtures/api/robots_domain.pddl (it takes hadd, hff, hmax, hlandmarks, hsize, blind); its names run to the next option, so give --ftp-heuristic after the files
--validate= $robots|--validate needs a plan file; --help shows the usage
$robots -l 99999999999999999999|$given --logging-level needs a level from 0 to 5, not 99999999999999999999
$robots -l -99999999999999999999|$given --logging-level needs a level from 0 to 5, not -99999999999999999999
$robots -j 99999999999999999999|$given --ftp-diamond takes whole numbers from -9223372036854775808 to 9223372036854775807, not 99999999999999999999
$robots -a smt -H 99999999999999999999|$given --smt-max-horizon takes whole numbers from -9223372036854775808 to 9223372036854775807, not 99999999999999999999
$robots -w 1e5|$given --weight needs a number from 0 to 1, not 1e5
$robots -d -d|$given -d (--ftp-deordering) is given twice; give it once
$robots -rr|$given -r (--ftp-deordering-plan) is given twice; give it once
$robots -a iw -a nosuch|$given -a (--algorithm) is given twice; give it once
$robots -e 0.01 --plan-epsilon=0.02|$given --plan-epsilon is given twice; give it once
$robots -B hff -B hadd|$given -B (--ftp-heuristic) is given twice; give it once
--validate $plan $robots -e|$given -e (--plan-epsilon) needs a value after it
--validate $plan $robots -e ''|$given -e (--plan-epsilon) is given an empty value; --help shows what it takes
--validate $plan $robots -e 0.01 -e 0.02|$given -e (--plan-epsilon) is given twice; give it once
--validate $plan $robots -R|After --validate PLAN the command takes only -e (--plan-epsilon), not -R (--rational-precision)
--validate $plan $robots --weight 0.5|After --validate PLAN the command takes only -e (--plan-epsilon), not --weight
--validate $plan $robots -x|This command does not take the option -x; --help lists those it takes
--validate=$plan --validate=$plan $robots|$given --validate is given twice; give it once
--validate $plan $robots --validate $plan|$given --validate is given twice; give it once
EOF
# A wrong number of files: one line and a pointer to --help.
files="Expected one ANML file or a PDDL domain and problem file, not"
refused "no file" "$files 0 files; --help shows the usage"
refused "three files" "$files 3 files; --help shows the usage" $robots extra.pddl
refused "--validate without files" "$files 0 files; --help shows the usage" --validate plan.txt
refused "--validate with three files" "$files 3 files; --help shows the usage" \
  --validate plan.txt $robots extra.pddl
refused "--validate alone" "--validate needs a plan file; --help shows the usage" --validate
refused "--validate after the files" \
  "--validate PLAN goes first, before the problem files; --help shows the usage" \
  $robots --validate plan.txt
# Written with '=', the plan file of --validate goes first too.
output=$("$tool" "--validate=$plan" $robots 2>&1)
code=$?
[ "$code" = 0 ] && [ "$output" = "Plan valid" ] || fail "--validate=PLAN first: got $code" "$output"

# Help asked for in any other form than a word of its own: the option parser
# would answer it with the library's whole table.
for word in --help=1 --help=0 -dh -hd; do
  refused "help as $word" "Write -h or --help as a word of its own, not $word" $robots $word
done

# An input that is missing or cannot be read, as the domain, the problem or
# the plan to validate: one line that names the file and gives the system's
# reason, whichever reader would have met it, as for the plan file.
domain="$fixtures/api/robots_domain.pddl"
problem="$fixtures/api/robots_problem.pddl"
unreadable "a missing file" missing.pddl "File 'missing.pddl' does not exist!"
unreadable "a folder" "$fixtures/api" "File '$fixtures/api' cannot be read (Is a directory)"
ln -s loop_b "$scratch/loop_a"
ln -s loop_a "$scratch/loop_b"
unreadable "a link loop" "$scratch/loop_a" \
  "File '$scratch/loop_a' cannot be read (Too many levels of symbolic links)"
unreadable "a path through a file" "$domain/x" "File '$domain/x' cannot be read (Not a directory)"
refused "a missing ANML problem" "File 'missing.anml' does not exist!" missing.anml
# A file its reader may not read: unreadable_file_command_test.sh.

# The forms the option parser reads are all taken, after the files or, where
# the option's value is in its own word (which ends a list of names), before.
for args in "$robots -e0.05" "$robots --plan-epsilon=0.05" "$robots -e 0.00002" "$robots -dk" \
  "$robots -a iw -w1" "$robots -w 0.7" "$robots -a didoror --weight=0 -A hff -S" \
  "--ftp-heuristic=hff $robots" "-Bblind $robots" "--ftp-heuristic=hmax -- $robots" \
  "--ftp-heuristic=hadd $robots -w 1"; do
  output=$("$tool" $args 2>&1)
  case "$output" in
    *"Plan valid") ;;
    *) fail "the options $args" "$output" ;;
  esac
done

# -T: the partial-order planners' plans printed time-triggered, with the
# verdict on it.
for algorithm in didoror iw; do
  output=$("$tool" $robots -a "$algorithm" -T 2>&1)
  code=$?
  case "$code $output" in
    "0 "[0-9]*.[0-9][0-9][0-9]": (move l1 l2) [5.000]
; Plan valid") ;;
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

# The forward planner follows the weight: with -w 1 the heuristic alone, which
# plans forty independent goals at once where the default weight tries their
# orderings. The plan printed reads back as valid.
items="$fixtures/planning/forty_items_domain.pddl $fixtures/planning/forty_items_problem.pddl"
"$tool" $items -w 1 > "$scratch/items" 2>&1
code=$?
verdict=$(tail -n 1 "$scratch/items")
sed -i '$d' "$scratch/items"
steps=$(grep -c 'work' "$scratch/items")
again=$("$tool" --validate "$scratch/items" $items 2>&1)
if [ "$code" != 0 ] || [ "$verdict" != "; Plan valid" ] || [ "$steps" != 40 ] ||
  [ "$again" != "Plan valid" ]; then
  fail "the forward planner with -w 1: got $code, $steps steps, read back: $again" \
    "$(cat "$scratch/items")"
fi

# --output-plan never writes over an input, however the input is named, and
# leaves an existing file as it was when the command is refused or fails;
# no temporary file stays behind.
inputs="$scratch/inputs"
mkdir -p "$inputs/sub"
cp "$fixtures/api/robots_domain.pddl" "$inputs/domain.pddl"
cp "$fixtures/api/robots_problem.pddl" "$inputs/problem.pddl"
ln -s problem.pddl "$inputs/link.pddl"
ln "$inputs/problem.pddl" "$inputs/hard.pddl"
echo "an earlier plan" > "$inputs/plan.txt"
listing=$(ls -A "$inputs")
untouched() {
  what=$1
  if ! cmp -s "$inputs/problem.pddl" "$fixtures/api/robots_problem.pddl" ||
    ! cmp -s "$inputs/domain.pddl" "$fixtures/api/robots_domain.pddl" ||
    [ "$(cat "$inputs/plan.txt")" != "an earlier plan" ] || [ "$(ls -A "$inputs")" != "$listing" ]; then
    fail "$what: the folder changed" "$(ls -A "$inputs")"
  fi
}
# kept WHAT PATTERN ARGS...: refused as refused() says, the folder unchanged.
kept() {
  refused "$@"
  untouched "$1"
}
cd "$inputs" || exit 1
for output in problem.pddl ./problem.pddl "$inputs/problem.pddl" link.pddl hard.pddl \
  sub/../domain.pddl; do
  kept "the input $output as the plan file" "*'$output', which is the input file *" \
    domain.pddl problem.pddl --output-plan "$output"
done
kept "the plan file with a missing problem" "File 'missing.pddl' does not exist!" \
  domain.pddl missing.pddl --output-plan plan.txt
kept "the plan file with a value out of range" "*--weight*" \
  domain.pddl problem.pddl -w 7 --output-plan plan.txt
kept "the plan file with a planner's refusal" "*does not support TILs!" \
  "$fixtures/planning/timed_fact.anml" -a didoror -A hff --output-plan plan.txt
kept "a folder as the plan file" "File 'sub' cannot be written (Is a directory)" \
  domain.pddl problem.pddl --output-plan sub
kept "a path ending in a slash as the plan file" "File 'new/' cannot be written (Is a directory)" \
  domain.pddl problem.pddl --output-plan new/
# A plan found replaces the file: the plan printed, without the verdict.
"$tool" domain.pddl problem.pddl --output-plan plan.txt > "$scratch/printed" 2>&1
sed -i '$d' "$scratch/printed"
if ! cmp -s plan.txt "$scratch/printed" || [ "$(ls -A "$inputs")" != "$listing" ]; then
  fail "the plan file after a plan" "$(cat plan.txt)"
fi
cd - > /dev/null || exit 1

exit $failed
