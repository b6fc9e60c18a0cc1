#!/bin/sh
# The plan file is the last thing a run changes, and holds either its old
# text or the whole plan, with nothing beside it, whatever signal comes: one
# that comes while the file is written waits for the end of the write (the
# run then ends as it says), one before the write leaves the file as it
# was. strace sends each signal as the command enters a chosen system call.
# Two runs writing one file take turns.
#   plan_file_signals_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
fixtures=$2
. "$(dirname "$0")/failures.sh"
if ! strace -f -qq -o /dev/null true 2> /dev/null; then
  echo "skipped: strace cannot trace here"
  exit 77
fi
. "$(dirname "$0")/scratch.sh"
cp "$fixtures/api/robots_domain.pddl" "$scratch/domain.pddl"
cp "$fixtures/api/robots_problem.pddl" "$scratch/problem.pddl"
cd "$scratch" || exit 1
mkdir out
plan="0.000: (move l1 l2) [5.000]"
# Longer than the plan: a rewrite in place cut short would leave its tail.
seq 1000 > longer

# signalled SIGNAL CALL NAME: plans into out/NAME, SIGNAL sent as the command
# enters the system call CALL the first time; sets $code.
# LeakSanitizer, in a sanitized build, cannot look into a traced process.
signalled() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -o /dev/null -e trace="$2" -e inject="$2:signal=$1:when=1" \
    "$tool" domain.pddl problem.pddl --output-plan "out/$3" > printed 2> errors
  code=$?
}
# holds WHAT CODE TEXT: the command exited CODE, out/ holds first.txt (and
# second.txt, its hard link, where there is one) with TEXT alone.
holds() {
  [ "$code" = "$2" ] || fail "$1: got $code" "$(cat errors)"
  [ "$(cat out/first.txt)" = "$3" ] || fail "$1: the file holds" "$(head -c 100 out/first.txt)"
  [ -z "$(ls -A out | grep -v -x -e first.txt -e second.txt)" ] || fail "$1: out/ holds $(ls -A out)"
}
single() {
  rm -rf out
  mkdir out
  cp longer out/first.txt
}
linked() {
  single
  ln out/first.txt out/second.txt
}

# Signals that end the command, sent inside the write: as the temporary file
# gets its owner, and as the old text of a hard-linked file is written over.
for signal in USR1 ALRM XCPU TERM; do
  single
  signalled "$signal" fchown first.txt
  holds "SIG$signal inside the write of a single name" 0 "$plan"
  linked
  signalled "$signal" pwrite64 second.txt
  holds "SIG$signal inside the rewrite of a hard link" 0 "$plan"
done

# Ctrl-C once the file has changed: the run has ended as it says.
single
signalled INT rename first.txt
holds "SIGINT as the plan is renamed into place" 0 "$plan"
linked
signalled INT ftruncate second.txt
holds "SIGINT as a hard link is cut to the plan's length" 0 "$plan"
# Ctrl-C, or another signal that ends the command, before the file is
# touched: as the plan is printed (the command's first write), which comes
# first.
for signal in INT:130 USR1:138; do
  want=${signal#*:}
  signal=${signal%:*}
  single
  signalled "$signal" write first.txt
  holds "SIG$signal as the plan is printed" "$want" "$(cat longer)"
done

# The file replaced after the path was last followed, before or while the
# plan is written: the plan is at the path when the run says it is. strace
# holds the command for a while as it enters the system call CALL (signals
# being held off, or the room for a rewrite in place reserved), and the shell
# changes the path meanwhile.
# delayed CALL CHANGE NAME: plans into out/NAME, CHANGE run while the command
# waits; sets $code.
delayed() {
  rm -f trace
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -o trace -e trace="$1" -e inject="$1:delay_enter=2000000:when=1" \
    "$tool" domain.pddl problem.pddl --output-plan "out/$3" > printed 2> errors &
  tracer=$!
  until grep -q "$1(" trace 2> /dev/null; do
    kill -0 "$tracer" 2> /dev/null || break
    sleep 0.05
  done
  eval "$2"
  wait "$tracer"
  code=$?
}
# at_path WHAT NAME: the command exited 0, out/NAME holds the plan, and no
# temporary file is left beside it.
at_path() {
  [ "$code" = 0 ] && [ "$(cat "out/$2" 2> /dev/null)" = "$plan" ] ||
    fail "$1: got $code, out/$2 holds" "$(head -c 100 "out/$2" 2> /dev/null)$(cat errors)"
  [ -z "$(ls -A out | grep '^\.')" ] || fail "$1: out/ holds $(ls -A out)"
}
single
delayed rt_sigpending "rm out/first.txt" first.txt
at_path "a single name removed before the write" first.txt
single
delayed rt_sigpending "seq 5 > out/other.txt; mv out/other.txt out/first.txt" first.txt
at_path "a single name replaced before the write" first.txt
linked
delayed fallocate "rm out/second.txt" second.txt
at_path "a hard link removed during the rewrite" second.txt

# A run that finds the file locked by another run writing it waits for the
# lock, then writes over whatever the other left: the shell holds the lock
# here and, while the command waits, writes a longer text as that run would.
linked
exec 4< out/first.txt
flock 4
"$tool" domain.pddl problem.pddl --output-plan out/second.txt > printed 2> errors 4<&- &
planner=$!
until grep -q -e "-> FLOCK .* $planner " /proc/locks; do
  if ! kill -0 "$planner" 2> /dev/null; then
    fail "a run writing a locked file did not wait for the lock"
    break
  fi
  sleep 0.1
done
seq 5000 > out/first.txt
exec 4<&-
wait "$planner"
code=$?
holds "a run that waited for the lock" 0 "$plan"

exit $failed
