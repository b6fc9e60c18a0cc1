#!/bin/sh
# The competition benchmark script's refusals: a missing option value, an
# unknown set and an instance that is not there each end the script with one
# line and exit 2, before anything is built or run, and so does a plan command
# or checker that cannot be run.
#   ftp_ipc_test.sh FTP_IPC_SCRIPT
script=$1
failed=0
. "$(dirname "$0")/../tools/scratch.sh"

# A benchmark set of one instance.
mkdir -p "$scratch/data/tiny"
: > "$scratch/data/tiny/domain.pddl"
: > "$scratch/data/tiny/instance-1.pddl"
mkdir -p "$scratch/data/empty"
: > "$scratch/data/empty/domain.pddl"
# The optimised build the script would make: a refusal must come first.
export DRAVO_RELEASE_DIR="$scratch/build-release"

# refused TEXT ARGS...: the script run with ARGS prints exactly TEXT and exits 2.
refused() {
  want_text=$1
  shift
  output=$(timeout 60 bash "$script" --data "$scratch/data" "$@" 2>&1)
  code=$?
  if [ "$code" != 2 ] || [ "$output" != "$want_text" ]; then
    echo "FAILED: $*: got $code:"
    echo "$output"
    failed=1
  fi
}

for option in -t --time-limit -c --cpu-limit -m --memory-limit -d --domains -i --instances --data \
  --keep --tool --checker; do
  refused "option $option needs a value (see --help)" -d tiny "$option"
done
refused "missing $scratch/data/nosuch/domain.pddl" -d nosuch
refused "missing $scratch/data/nosuch/domain.pddl" -d "tiny nosuch"
refused "missing $scratch/data/tiny/instance-99.pddl" -d tiny -i 99
refused "missing $scratch/data/tiny/instance-2.pddl" -d tiny -i "1 2"
refused "no instance-N.pddl in $scratch/data/empty" -d empty
refused "bad instance number: x" -d tiny -i x
refused "no domains given" -d " "
refused "bad time limit: " -d tiny -t ""
refused "bad memory limit: abc" -d tiny -m abc
refused "bad processor time limit: 1.5" -d tiny -c 1.5
refused "no plan command at $scratch/nosuch" -d tiny --tool "$scratch/nosuch"
refused "no plan checker at $scratch/data/tiny/domain.pddl" -d tiny --checker "$scratch/data/tiny/domain.pddl"
refused "unknown option: --bogus (see --help)" --bogus

if [ -e "$DRAVO_RELEASE_DIR" ]; then
  echo "FAILED: a refused run configured $DRAVO_RELEASE_DIR"
  failed=1
fi
exit $failed
