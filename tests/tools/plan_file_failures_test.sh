#!/bin/sh
# A plan file that cannot be written in full: past the limit on file sizes,
# on a full disk, on a device that takes nothing. The command says so in one
# line and exits 2; an existing file keeps its text and nothing is left
# beside it. And a name of any length the folder takes is written.
#   plan_file_failures_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
tool_file=$(readlink -f "$tool")
fixtures=$2
script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
. "$(dirname "$0")/failures.sh"
before_removal='umount "$scratch/out/bound.txt" "$scratch/out" 2> /dev/null'
. "$(dirname "$0")/scratch.sh"
cp "$fixtures/api/robots_domain.pddl" "$scratch/robots_domain.pddl"
cp "$fixtures/api/robots_problem.pddl" "$scratch/robots_problem.pddl"
# Forty items whose names make a plan of about 9 KiB, more than two pages.
long=$(printf 'x%.0s' $(seq 200))
cp "$fixtures/planning/forty_items_domain.pddl" "$scratch/items_domain.pddl"
sed "s/\\b\\(i[0-9][0-9]*\\)\\b/\\1_$long/g" "$fixtures/planning/forty_items_problem.pddl" \
  > "$scratch/items_problem.pddl"
cd "$scratch" || exit 1
mkdir out
earlier="an earlier plan, kept"

# failed_write WHAT LIMIT PROBLEM PATH: plans PROBLEM (robots or items) into
# PATH under "ulimit -f LIMIT" (none for "-"); the command must exit 2 with
# one line that names PATH.
failed_write() {
  output=$( (
    [ "$2" = - ] || ulimit -f "$2"
    exec "$tool" "$3_domain.pddl" "$3_problem.pddl" -w 1 --output-plan "$4" 2>&1 > /dev/null
  ))
  code=$?
  lines=$(printf '%s\n' "$output" | wc -l)
  case "$code $lines $output" in
    "2 1 File '$4' cannot be written in full ("*) ;;
    *) fail "$1: got $code" "$output" ;;
  esac
}
# kept WHAT FILE NAME...: FILE holds the earlier text, and out/ the NAMEs alone.
kept() {
  what=$1
  file=$2
  shift 2
  [ "$(cat "$file")" = "$earlier" ] || fail "$what: $file changed" "$(head -c 300 "$file")"
  [ "$(ls -A out | tr '\n' ' ')" = "$* " ] || fail "$what: out/ holds $(ls -A out)"
}

# A full disk, on a small file system of its own, and a file mounted on its
# own, as containers mount single files, which no rename replaces: the
# script runs itself in a mount namespace for them.
if [ "$3" = mounts ]; then
  echo "$earlier" > bound.txt
  echo "$earlier" > out/bound.txt
  mount --bind bound.txt out/bound.txt || exit 77
  "$tool" robots_domain.pddl robots_problem.pddl --output-plan out/bound.txt > printed 2>&1
  code=$?
  sed -i '$d' printed
  [ "$code" = 0 ] && cmp -s bound.txt printed || fail "a file mounted on its own: got $code" "$(cat bound.txt)"
  umount out/bound.txt
  rm out/bound.txt
  mount -t tmpfs -o size=16k dravo-full out || exit 77
  echo "$earlier" > out/single.txt
  dd if=/dev/zero of=out/filler bs=1k count=64 2> /dev/null
  failed_write "a full disk, a single name" - items out/single.txt
  kept "a full disk, a single name" out/single.txt filler single.txt
  ln out/single.txt out/linked.txt
  failed_write "a full disk, a hard link" - items out/linked.txt
  kept "a full disk, a hard link" out/single.txt filler linked.txt single.txt
  exit $failed
fi
if unshare -rm true 2> /dev/null; then
  unshare -rm sh "$script" "$tool" "$fixtures" mounts
  code=$?
  [ "$code" = 77 ] && echo "skipped the mounts: none can be made here"
  [ "$code" = 0 ] || [ "$code" = 77 ] || failed=1
else
  echo "skipped the mounts: no mount namespace here"
fi

# The limit on file sizes (the command must not die of SIGXFSZ): no byte may
# be written, or less than the plan.
echo "$earlier" > out/single.txt
failed_write "a single name, no byte allowed" 0 robots out/single.txt
kept "a single name, no byte allowed" out/single.txt single.txt
ln out/single.txt out/linked.txt
failed_write "a hard link, no byte allowed" 0 robots out/linked.txt
kept "a hard link, no byte allowed" out/single.txt linked.txt single.txt
failed_write "a hard link, less than the plan allowed" 8 items out/linked.txt
kept "a hard link, less than the plan allowed" out/single.txt linked.txt single.txt
failed_write "a new file, no byte allowed" 0 robots out/new.txt
kept "a new file, no byte allowed" out/single.txt linked.txt single.txt
# A file longer than the plan, rewritten in place over its own blocks: the
# limit is first met over the old text, which must not be reached.
seq 3000 > out/single.txt
cp out/single.txt longer
failed_write "a hard link longer than the plan, less allowed" 8 items out/linked.txt
cmp -s out/single.txt longer ||
  fail "a hard link longer than the plan, less allowed: changed" "$(head -c 300 out/single.txt)"
[ "$(ls -A out | tr '\n' ' ')" = "linked.txt single.txt " ] || fail "out/ holds $(ls -A out)"

# A device that takes nothing.
failed_write "the full device" - robots /dev/full

# A hard-linked file that takes the plan is rewritten in place, longer or
# shorter than before, and keeps its links.
rm -f out/*
printf '%s\n' "$earlier" "$earlier" "$earlier" > out/first.txt
ln out/first.txt out/second.txt
"$tool" robots_domain.pddl robots_problem.pddl --output-plan out/second.txt > /dev/null 2>&1
[ "$(cat out/first.txt)" = "0.000: (move l1 l2) [5.000]" ] ||
  fail "a shorter plan over a hard link" "$(cat out/first.txt)"
"$tool" items_domain.pddl items_problem.pddl -w 1 --output-plan out/second.txt > printed 2>&1
sed -i '$d' printed
cmp -s out/first.txt printed || fail "a longer plan over a hard link" "$(head -c 300 out/first.txt)"
[ "$(ls -A out | tr '\n' ' ')" = "first.txt second.txt " ] || fail "files beside: $(ls -A out)"

# The file removed or replaced while the command runs: the plan goes where
# the path leads when the run ends. The problem comes through a FIFO that
# the command opens after the plan file, and is written only once CHANGE ran.
mkfifo late_problem.pddl
# changed_during NAME CHANGE: plans robots into out/NAME, CHANGE run
# meanwhile; sets $code.
changed_during() {
  exec 3<> late_problem.pddl
  "$tool" robots_domain.pddl late_problem.pddl --output-plan "out/$1" > /dev/null 2> errors 3>&- &
  planner=$!
  # The command's own opening of the problem: the shell forked to start it
  # holds the FIFO until it runs the command.
  until [ "$(readlink "/proc/$planner/exe")" = "$tool_file" ] &&
    ls -l "/proc/$planner/fd" 2> /dev/null | grep -q 'late_problem.pddl$'; do
    [ -d "/proc/$planner" ] || break
    sleep 0.1
  done
  eval "$2"
  cat robots_problem.pddl >&3
  exec 3>&-
  wait "$planner"
  code=$?
}
# planned_after NAME CHANGE: as changed_during, and out/NAME reads the plan.
planned_after() {
  changed_during "$@"
  [ "$code" = 0 ] || fail "$2: got $code" "$(cat errors)"
  [ "$(cat "out/$1" 2> /dev/null)" = "0.000: (move l1 l2) [5.000]" ] ||
    fail "$2: out/$1 holds no plan" "$(head -c 300 "out/$1" 2> /dev/null)"
}
rm -f out/*
echo "$earlier" > out/gone.txt
planned_after gone.txt "rm out/gone.txt"
[ "$(ls -A out | tr '\n' ' ')" = "gone.txt " ] || fail "files beside: $(ls -A out)"
echo "$earlier" > out/moved.txt
echo "$earlier" > out/other.txt
planned_after moved.txt "mv out/other.txt out/moved.txt"
[ "$(ls -A out | tr '\n' ' ')" = "gone.txt moved.txt " ] || fail "files beside: $(ls -A out)"
echo "$earlier" > out/other.txt
ln out/other.txt out/kept.txt
planned_after moved.txt "ln -f out/other.txt out/moved.txt"
[ "$(cat out/kept.txt)" = "0.000: (move l1 l2) [5.000]" ] || fail "a hard link put in place: $(cat out/kept.txt)"
rm -f out/*
# Where nothing was at the start, a link put there is followed too.
echo "$earlier" > out/other.txt
planned_after new.txt "ln -s other.txt out/new.txt"
[ -L out/new.txt ] || fail "a symbolic link made during the run was replaced"
rm out/new.txt
planned_after new.txt "ln out/other.txt out/new.txt"
[ "$(cat out/other.txt)" = "0.000: (move l1 l2) [5.000]" ] ||
  fail "a hard link made during the run was split" "$(cat out/other.txt)"
rm -f out/*
# An input put at the path is refused as at the start, and kept.
cp robots_domain.pddl domain_copy
for change in "ln -sf ../robots_domain.pddl out/plan.txt" "ln -f robots_domain.pddl out/plan.txt"; do
  for start in "an existing file" nothing; do
    [ "$start" = nothing ] || echo "$earlier" > out/plan.txt
    changed_during plan.txt "$change"
    output=$(cat errors)
    [ "$code" = 2 ] && [ "$output" = "The option --output-plan names 'out/plan.txt', which is the input file 'robots_domain.pddl'" ] ||
      fail "$change over $start: got $code" "$output"
    cmp -s robots_domain.pddl domain_copy || fail "$change over $start: the domain changed"
    rm -f out/* robots_domain.pddl
    cp domain_copy robots_domain.pddl
  done
done

# What cannot be written put at the path: the refusal gives the reason.
for start in "an existing file" nothing; do
  [ "$start" = nothing ] || echo "$earlier" > out/plan.txt
  changed_during plan.txt "rm -f out/plan.txt; mkdir out/plan.txt"
  output=$(cat errors)
  [ "$code" = 2 ] && [ "$output" = "File 'out/plan.txt' cannot be written in full (Is a directory); no file is made" ] ||
    fail "a folder put at the path over $start: got $code" "$output"
  [ -z "$(ls -A out/plan.txt)" ] || fail "a folder put at the path over $start: it holds $(ls -A out/plan.txt)"
  rm -rf out/*
done

# Names of up to 255 bytes, new or replaced.
for length in 248 255; do
  name=out/$(printf 'n%.0s' $(seq "$length"))
  for round in new replaced; do
    "$tool" robots_domain.pddl robots_problem.pddl --output-plan "$name" > /dev/null 2>&1
    code=$?
    [ "$code" = 0 ] && [ "$(cat "$name")" = "0.000: (move l1 l2) [5.000]" ] ||
      fail "a $round name of $length bytes: got $code"
  done
  rm -f "$name"
done
[ -z "$(ls -A out | grep -v -x -e first.txt -e second.txt)" ] || fail "files beside: $(ls -A out)"

# Standard output that cannot take the plan is an error too, which leaves
# the plan file as it was, or unmade.
echo "$earlier" > out/single.txt
for file in single.txt new.txt; do
  output=$("$tool" robots_domain.pddl robots_problem.pddl --output-plan "out/$file" 2>&1 > /dev/full)
  code=$?
  [ "$code" = 2 ] && [ "$output" = "The standard output cannot be written in full (No space left on device)" ] ||
    fail "standard output on the full device: got $code" "$output"
done
kept "standard output on the full device" out/single.txt single.txt

exit $failed
