#!/bin/sh
# A file the command may not read, as the domain, the problem or the plan to
# validate: one line that names the file and gives the system's reason.
#   unreadable_file_command_test.sh DRAVO_PLAN FIXTURES_DIR
# Root reads every file, so as root the command runs as nobody, on copies of
# the inputs in a scratch folder nobody may enter: in the first temporary
# folder that lets nobody in, as the temporary folder may be private to root
# (as libpam-tmpdir makes it). Nobody runs the build's own command where it
# may reach it, else a copy of it and of the libraries it loads from the
# build, which needs a folder not mounted noexec. Where no folder serves,
# the test is skipped (exit 77).
tool=$1
fixtures=$2
. "$(dirname "$0")/failures.sh"
. "$(dirname "$0")/scratch.sh"
. "$(dirname "$0")/refusals.sh"
domain="$fixtures/api/robots_domain.pddl"
problem="$fixtures/api/robots_problem.pddl"

# nobody_runs COMMAND...: nobody may run COMMAND (its help).
nobody_runs() {
  runuser -u nobody -- "$@" --help > /dev/null 2>&1
}

# command_copy: copies the command and the libraries it loads from the build
# into $scratch/command, for nobody.
command_copy() {
  mkdir "$scratch/command"
  cp "$tool" "$scratch/command/"
  for library in $(ldd "$tool" | awk '$3 ~ /^\// { print $3 }'); do
    case "$library" in
      /lib/* | /lib64/* | /usr/*) ;;
      *) cp "$library" "$scratch/command/" ;;
    esac
  done
  chmod -R a+rX "$scratch/command"
}

# nobody_scratch: $scratch in a temporary folder that lets nobody in, and
# $tool a command nobody runs; fails where there is none.
nobody_scratch() {
  nobody_runs "$tool" && own=yes || own=no
  for parent in "${TMPDIR:-/tmp}" /tmp /var/tmp /dev/shm; do
    make_scratch "$parent" || continue
    chmod 711 "$scratch"
    runuser -u nobody -- test -x "$scratch" || continue
    [ "$own" = yes ] && return 0
    command_copy
    copy=$scratch/command/$(basename "$tool")
    if nobody_runs env LD_LIBRARY_PATH="$scratch/command" "$copy"; then
      tool=$copy
      run_as="env LD_LIBRARY_PATH=$scratch/command"
      return 0
    fi
  done
  return 1
}

if [ "$(id -u)" = 0 ]; then
  if ! nobody_scratch; then
    echo "skipped: no temporary folder lets nobody in and run the command" \
      "(\$TMPDIR, /tmp, /var/tmp, /dev/shm)"
    exit 77
  fi
  run_as="runuser -u nobody -- $run_as"
fi
cp "$domain" "$problem" "$scratch/"
chmod a+r "$scratch"/*.pddl
domain=$scratch/$(basename "$domain")
problem=$scratch/$(basename "$problem")
robots="$domain $problem"
cp "$problem" "$scratch/locked.pddl"
chmod 000 "$scratch/locked.pddl"
unreadable "a file without read permission" "$scratch/locked.pddl" \
  "File '$scratch/locked.pddl' cannot be read (Permission denied)"

exit $failed
