#!/usr/bin/env bash
# Plans random small temporal problems with every planner of the plan command
# and checks each plan found with a separate "--validate" call, so that a plan
# is judged from its printed text alone. Prints the counts per planner.
#
#   bench/validate_sweep.sh --generator GENERATOR [OPTIONS]
#
#   -g, --generator PATH     a Python program run as "PATH OUTDIR FIRST COUNT"
#                            that writes random temporal problems to
#                            OUTDIR/g*/{domain,problem}.pddl
#   -n, --count N            problems, default 200
#   -s, --first N            number of the first generated problem, default 1
#   -t, --time-limit SECONDS per planner run, default 5
#   -j, --jobs N             runs at a time, default 2
#   -m, --memory-limit GIB   address space per run, default 4; 0 for none
#                            (a sanitized build needs none)
#       --tool PATH          the plan command; default: built optimised as
#                            scripts/plan.sh builds it
#       --keep DIR           keep the problems, plans and outputs in DIR
#
# Counts: found (a plan was printed), valid and invalid (verdict of the
# separate validation), no plan, timeout, error (the planner failed, or the
# validation could not read the plan: exit 2). Every invalid plan and error is
# listed with its files.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"

count=200
first=1
time_limit=5
jobs=2
memory_gib=4
tool=""
keep=""
generator=""
while [ $# -gt 0 ]; do
  case "$1" in
    -g|--generator) generator=$2; shift 2 ;;
    -n|--count) count=$2; shift 2 ;;
    -s|--first) first=$2; shift 2 ;;
    -t|--time-limit) time_limit=$2; shift 2 ;;
    -j|--jobs) jobs=$2; shift 2 ;;
    -m|--memory-limit) memory_gib=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    -h|--help) sed -n '2,24p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
  esac
done
[ -n "$generator" ] || { echo "$0: a problem generator is needed (--generator PATH; see --help)" >&2; exit 2; }
[ -f "$generator" ] || { echo "$0: no problem generator at $generator" >&2; exit 2; }
if [ -z "$tool" ]; then
  BUILD_DIR=${DRAVO_RELEASE_DIR:-$DRAVO_ROOT/build-release}
  dravo_setup "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DDRAVO_BUILD_TESTS=OFF -DDRAVO_BUILD_PYTHON=OFF \
    > "$BUILD_DIR.log" 2>&1 || { cat "$BUILD_DIR.log"; exit 1; }
  tool="$BUILD_DIR/tools/dravo-plan"
fi

if [ -n "$keep" ]; then
  work=$keep
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
python3 "$generator" "$work/problems" "$first" "$count" > /dev/null

# One planner on one problem: writes "planner status [note]" to the run's
# .result file.
run_one() {
  local tool=$1 time_limit=$2 memory_kib=$3 dir=$4 name=$5
  shift 5
  local out="$dir/$name.out" plan="$dir/$name.plan" status verdict
  set +e
  (if [ "$memory_kib" -gt 0 ]; then ulimit -v "$memory_kib"; fi; exec timeout -k 2 "$time_limit" "$tool" "$dir/domain.pddl" \
     "$dir/problem.pddl" "$@") > "$out" 2> "$dir/$name.err"
  status=$?
  set -e
  case $status in
    0|1)
      grep -E '^[0-9]' "$out" > "$plan" || true
      set +e
      "$tool" --validate "$plan" "$dir/domain.pddl" "$dir/problem.pddl" > "$dir/$name.verdict" 2>&1
      verdict=$?
      set -e
      case $verdict in
        0) echo "$name valid" ;;
        1) echo "$name invalid $plan" ;;
        *) echo "$name error $dir/$name.verdict" ;;
      esac ;;
    3) echo "$name none" ;;
    124|137) echo "$name timeout" ;;
    *) echo "$name error $dir/$name.err" ;;
  esac > "$dir/$name.result"
}
export -f run_one

planners=("ftp" "didoror -a didoror -A hff" "iw -a iw" "smt -a smt")
memory_kib=$(awk -v g="$memory_gib" 'BEGIN { printf "%d", g * 1024 * 1024 }')
# Each line of the job list: tool, time limit, memory, folder, planner, options.
jobs_file="$work/jobs"
: > "$jobs_file"
for dir in "$work"/problems/g*; do
  for planner in "${planners[@]}"; do
    echo "$tool $time_limit $memory_kib $dir $planner" >> "$jobs_file"
  done
done
# shellcheck disable=SC2016
xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' run_one < "$jobs_file"

printf '%-8s %6s %6s %8s %8s %8s %6s\n' planner found valid invalid "no plan" timeout error
for planner in "${planners[@]}"; do
  read -r name _ <<< "$planner"
  cat "$work"/problems/g*/"$name".result | awk -v name="$name" '
    { n[$2]++ }
    END { printf "%-8s %6d %6d %8d %8d %8d %6d\n", name, n["valid"] + n["invalid"],
          n["valid"], n["invalid"], n["none"], n["timeout"], n["error"] }'
done
grep -h -E ' (invalid|error) ' "$work"/problems/g*/*.result || true
