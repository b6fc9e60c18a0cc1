#!/bin/sh
# --output-plan writes where a shell's "> FILE" would write: through a
# symbolic link to its target, into the one file of several hard links, into
# a FIFO's reader, into a device, into a file of its own mode and owner.
# Each case checks what sits at the path afterwards and what a reader got.
#   plan_file_kinds_test.sh DRAVO_PLAN FIXTURES_DIR
tool=$1
fixtures=$2
. "$(dirname "$0")/failures.sh"
reader=
before_removal='[ -z "$reader" ] || kill "$reader" 2> /dev/null'
. "$(dirname "$0")/scratch.sh"
cp "$fixtures/api/robots_domain.pddl" "$scratch/domain.pddl"
cp "$fixtures/api/robots_problem.pddl" "$scratch/problem.pddl"
started_in=$PWD
cd "$scratch" || exit 1
plan="0.000: (move l1 l2) [5.000]"

# run WHAT PATH: plans into PATH, which must succeed with the usual output.
run() {
  output=$("$tool" domain.pddl problem.pddl --output-plan "$2" 2>&1)
  code=$?
  [ "$code" = 0 ] && [ "$output" = "$plan
; Plan valid" ] || fail "$1: got $code" "$output"
}

# A symbolic link stays a link; its target gets the plan, also a target in
# another folder named by a relative link, and one that did not exist yet.
mkdir sub
echo "earlier plan" > sub/target.txt
ln -s sub/target.txt link.txt
ln -s target.txt sub/inner.txt
ln -s sub/inner.txt chain.txt
ln -s sub/new.txt dangling.txt
run "a symbolic link" link.txt
[ -L link.txt ] && [ "$(cat sub/target.txt)" = "$plan" ] ||
  fail "a symbolic link: $(ls -l link.txt)" "$(cat sub/target.txt)"
echo "earlier plan" > sub/target.txt
run "a chain of links" chain.txt
[ -L chain.txt ] && [ -L sub/inner.txt ] && [ "$(cat sub/target.txt)" = "$plan" ] ||
  fail "a chain of links: $(ls -l chain.txt sub)" "$(cat sub/target.txt)"
run "a link to a missing file" dangling.txt
[ -L dangling.txt ] && [ "$(cat sub/new.txt)" = "$plan" ] ||
  fail "a link to a missing file: $(ls -l dangling.txt sub)"
[ -z "$(ls -A sub | grep -v -x -e target.txt -e inner.txt -e new.txt)" ] ||
  fail "files left beside the targets: $(ls -A sub)"

# A hard link is not split: every name reads the plan.
echo "earlier plan" > first.txt
ln first.txt second.txt
run "a hard link" second.txt
[ "$(stat -c %h first.txt)" = 2 ] && [ "$(cat first.txt)" = "$plan" ] &&
  [ "$(cat second.txt)" = "$plan" ] ||
  fail "a hard link: $(stat -c %h first.txt) links" "$(cat first.txt)"

# A FIFO stays a FIFO, and the reader waiting on it reads the plan and its end.
mkfifo fifo
timeout 20 cat fifo > from_fifo &
reader=$!
run "a FIFO" fifo
wait "$reader"
code=$?
reader=
[ -p fifo ] && [ "$code" = 0 ] && [ "$(cat from_fifo)" = "$plan" ] ||
  fail "a FIFO: reader exit $code, $(ls -l fifo)" "$(cat from_fifo)"

# An existing file keeps its mode and, where the command may keep it, its owner.
echo "earlier plan" > private.txt
chmod 600 private.txt
[ "$(id -u)" = 0 ] && chown 4321:4322 private.txt
owner=$(stat -c %u:%g private.txt)
run "a file of mode 600" private.txt
[ "$(stat -c %a private.txt)" = 600 ] && [ "$(stat -c %u:%g private.txt)" = "$owner" ] &&
  [ "$(cat private.txt)" = "$plan" ] ||
  fail "a file of mode 600: $(stat -c '%a %u:%g' private.txt), was $owner" "$(cat private.txt)"

# The file that standard output writes to gets the plan after all that was
# printed: the plan file is written last.
ln -s /proc/self/fd/1 stdout
"$tool" domain.pddl problem.pddl --output-plan stdout > printed.txt 2>&1
code=$?
[ "$code" = 0 ] && [ -L stdout ] && [ "$(cat printed.txt)" = "$plan
; Plan valid
$plan" ] || fail "the file of standard output: got $code" "$(cat printed.txt)"

# A device node stays a device node (a scratch copy of the null device). A
# temporary folder mounted nodev, as hardened hosts mount it, opens no
# device: the copy then goes in a fresh folder of the folder the test
# started in (ctest's, in the build tree).
# opens NODE: NODE opens for writing.
opens() {
  (: > "$1") 2> /dev/null
}
node=
if mknod null c 1 3 2> /dev/null; then
  node=null
  if ! opens null; then
    devices=$(mktemp -d -p "$started_in") || exit 1
    before_removal="$before_removal; rm -rf '$devices'"
    mknod "$devices/null" c 1 3
    node=$devices/null
    opens "$node" || node=
  fi
fi
if [ -n "$node" ]; then
  run "a device node" "$node"
  [ -c "$node" ] || fail "a device node: $(ls -l "$node")"
else
  echo "skipped the device node: mknod needs root, and a file system that opens devices"
fi

exit $failed
