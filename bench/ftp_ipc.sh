#!/usr/bin/env bash
# Runs the forward temporal planner over competition instances and prints one
# table row per instance: solved, wall time, makespan of the plan, states
# expanded (from the search's INFO lines), peak resident size, the open-list
# size of the last progress line, processor time (user + system), the
# independent checker's verdict on the plan (with --checker) and the
# validator's verdict, which the plan command prints after every plan it
# finds. Peak size over open size is the memory per open state; expanded over
# processor time the expansion rate.
#
#   bench/ftp_ipc.sh [OPTIONS] [-- PLANNER OPTIONS...]
#
#   -t, --time-limit SECONDS   wall time per instance, default 60
#   -c, --cpu-limit SECONDS    processor time per instance, default none
#   -m, --memory-limit GIB     address space per instance, default 4
#   -d, --domains "A B ..."    default: the sets the PDDL reader takes
#   -i, --instances "1 2 ..."  default: every instance-N.pddl of a set
#       --data DIR             default: bench/data/temporal
#       --keep DIR             keep each run's output in DIR
#       --tool PATH            run this plan command instead of building one
#       --checker PATH         check each plan with a PDDL 2.1 plan checker,
#                              run as "PATH DOMAIN PROBLEM PLAN --strict
#                              --tolerance EPSILON" (the run's plan-epsilon)
#                              and exiting 0 on a plan it accepts
#
# Planner options go after "--", as the plan command takes them (for example
# "-- --ftp-heuristic blind"). Without --tool, the plan command is built
# optimised as scripts/plan.sh builds it (same tree, DRAVO_RELEASE_DIR;
# DRAVO_JOBS caps the build's parallelism).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"

time_limit=60
cpu_limit=""
memory_gib=4
domains="crewplanning-2008 matchcellar-2011 satellite-time-simple pegsol-2008 parking-2011 floortile-2011"
instances=""
data="$DRAVO_ROOT/bench/data/temporal"
keep=""
tool=""
checker=""
planner_options=()
# refuse TEXT: one line on standard error, exit 2.
refuse() { echo "$1" >&2; exit 2; }

# The value of option $1, given as $2 ($# is the count of what is left).
needs_value() { [ "$2" -ge 2 ] || refuse "option $1 needs a value (see --help)"; }

while [ $# -gt 0 ]; do
  case "$1" in
    -t|--time-limit) needs_value "$1" $#; time_limit=$2; shift 2 ;;
    -c|--cpu-limit) needs_value "$1" $#; cpu_limit=$2; shift 2 ;;
    -m|--memory-limit) needs_value "$1" $#; memory_gib=$2; shift 2 ;;
    -d|--domains) needs_value "$1" $#; domains=$2; shift 2 ;;
    -i|--instances) needs_value "$1" $#; instances=$2; shift 2 ;;
    --data) needs_value "$1" $#; data=$2; shift 2 ;;
    --keep) needs_value "$1" $#; keep=$2; shift 2 ;;
    --tool) needs_value "$1" $#; tool=$2; shift 2 ;;
    --checker) needs_value "$1" $#; checker=$2; shift 2 ;;
    --) shift; planner_options=("$@"); break ;;
    -h|--help) sed -n '2,30p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) refuse "unknown option: $1 (see --help)" ;;
  esac
done
[[ "$time_limit" =~ ^[0-9]+([.][0-9]+)?$ ]] || refuse "bad time limit: $time_limit"
[ -z "$cpu_limit" ] || [[ "$cpu_limit" =~ ^[0-9]+$ ]] || refuse "bad processor time limit: $cpu_limit"
[[ "$memory_gib" =~ ^[0-9]+([.][0-9]+)?$ ]] || refuse "bad memory limit: $memory_gib"
[ -d "$data" ] || refuse "no benchmark data in $data (use --data DIR)"
[ -n "${domains// /}" ] || refuse "no domains given"
[ -z "$tool" ] || [ -x "$tool" ] || refuse "no plan command at $tool"
[ -z "$checker" ] || [ -x "$checker" ] || refuse "no plan checker at $checker"
for number in $instances; do
  [[ "$number" =~ ^[0-9]+$ ]] || refuse "bad instance number: $number"
done

# The instance numbers of set $1: those given, or every instance-N.pddl in it.
instance_numbers() {
  if [ -n "$instances" ]; then
    echo $instances
  else
    ls "$1" | sed -n 's/^instance-\([0-9]*\)\.pddl$/\1/p' | sort -n
  fi
}

# Every set and instance is there before anything is built or run.
for domain in $domains; do
  dir="$data/$domain"
  [ -f "$dir/domain.pddl" ] || refuse "missing $dir/domain.pddl"
  numbers=$(instance_numbers "$dir")
  [ -n "$numbers" ] || refuse "no instance-N.pddl in $dir"
  for n in $numbers; do
    [ -f "$dir/instance-$n.pddl" ] || refuse "missing $dir/instance-$n.pddl"
  done
done

if [ -z "$tool" ]; then
  BUILD_DIR=${DRAVO_RELEASE_DIR:-$DRAVO_ROOT/build-release}
  dravo_setup "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DDRAVO_BUILD_TESTS=OFF -DDRAVO_BUILD_PYTHON=OFF \
    > "$BUILD_DIR.log" 2>&1 || { cat "$BUILD_DIR.log"; exit 1; }
  tool="$BUILD_DIR/tools/dravo-plan"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "$keep" ] && mkdir -p "$keep"
# GNU time, when installed, gives the peak resident size.
measure=()
[ -x /usr/bin/time ] && measure=(/usr/bin/time -f "%M %U %S" -o "$work/usage")
memory_kib=$(awk -v g="$memory_gib" 'BEGIN { printf "%d", g * 1024 * 1024 }')

# The latest end of a step: "t: name(args) [d]", t and d decimals or a/b.
makespan() {
  awk '
    function number(text,  parts) {
      if (split(text, parts, "/") == 2) return parts[1] / parts[2]
      return text + 0
    }
    /^[0-9.\/]+: .*\[[0-9.\/]+\]$/ {
      start = $1; sub(/:$/, "", start)
      duration = $NF; gsub(/[\[\]]/, "", duration)
      end = number(start) + number(duration)
      if (!seen || end > latest) latest = end
      seen = 1
    }
    END { if (seen) printf "%g", latest; else printf "-" }' "$1"
}

# The plan-epsilon the planner options give (-e, --plan-epsilon), else the
# command's default: the checker's separation of interfering happenings.
plan_epsilon() {
  local epsilon=0.01 previous=""
  for option in "$@"; do
    case "$previous" in -e|--plan-epsilon) epsilon=$option ;; esac
    case "$option" in --plan-epsilon=*) epsilon=${option#--plan-epsilon=} ;; esac
    previous=$option
  done
  echo "$epsilon"
}
epsilon=$(plan_epsilon "${planner_options[@]}")

# The checker's verdict on the plan the command printed in $3 for domain $1
# and problem $2 (its comment lines, the validator's verdict among them, left
# out): accepted or rejected.
checked() {
  grep -v '^;' "$3" > "$work/plan" || true
  if "$checker" "$1" "$2" "$work/plan" --strict --tolerance "$epsilon" > "$work/checked" 2>&1; then
    echo accepted
  else
    echo rejected
  fi
}

printf '%-28s %-8s %9s %10s %12s %9s %9s %8s %-9s %s\n' instance solved "time (s)" makespan expanded \
  "peak MB" open "cpu (s)" checker verdict
for domain in $domains; do
  dir="$data/$domain"
  for n in $(instance_numbers "$dir"); do
    problem="$dir/instance-$n.pddl"
    out="$work/out" err="$work/err" usage="$work/usage"
    rm -f "$usage"
    start=$(date +%s.%N)
    set +e
    (
      ulimit -v "$memory_kib"
      [ -z "$cpu_limit" ] || ulimit -t "$cpu_limit"
      exec "${measure[@]}" timeout -k 5 "$time_limit" \
        "$tool" "$dir/domain.pddl" "$problem" -l 3 "${planner_options[@]}"
    ) > "$out" 2> "$err"
    status=$?
    set -e
    seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
    expanded=$(grep -o 'States expanded: [0-9]*' "$err" | tail -1 | awk '{ print $3 }' || true)
    # GNU time writes a line on the exit status first when it is not 0.
    peak=$(awk 'NF == 3 && $1 ~ /^[0-9]+$/ { printf "%.0f", $1 / 1024 }' "$usage" 2>/dev/null || true)
    cpu=$(awk 'NF == 3 && $1 ~ /^[0-9]+$/ { printf "%.2f", $2 + $3 }' "$usage" 2>/dev/null || true)
    open=$(grep -o 'Open size: [0-9]*' "$err" | tail -1 | awk '{ print $3 }' || true)
    verdict="-"
    case $status in
      0) solved=yes; verdict=valid ;;
      1) solved=yes; verdict=$(grep -m1 -o 'Plan invalid.*' "$out" || echo invalid) ;;
      3) solved=no ;;
      124|137|152) solved=timeout ;;
      *) if grep -q '^Out of memory\|Cannot allocate' "$err"; then solved=memout; else
           solved=error; verdict=$(grep -v '^- ' "$err" | tail -1 | cut -c1-60 || true); fi ;;
    esac
    [ "$solved" = yes ] && span=$(makespan "$out") || span="-"
    checker_verdict="-"
    [ "$solved" = yes ] && [ -n "$checker" ] && checker_verdict=$(checked "$dir/domain.pddl" "$problem" "$out")
    [ "$solved" = yes ] || expanded="${expanded:+>}${expanded}"
    printf '%-28s %-8s %9s %10s %12s %9s %9s %8s %-9s %s\n' "$domain/$n" "$solved" "$seconds" \
      "$span" "${expanded:--}" "${peak:--}" "${open:--}" "${cpu:--}" "$checker_verdict" "$verdict"
    if [ -n "$keep" ]; then
      cp "$out" "$keep/$domain-$n.out"
      cp "$err" "$keep/$domain-$n.err"
    fi
  done
done
