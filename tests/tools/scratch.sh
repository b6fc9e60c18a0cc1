# Sourced by the shell tests: $scratch, a fresh private folder that mktemp
# makes in the temporary folder, removed however the test ends. A test with
# more to undo first names it in $before_removal.
#
# A plain sh runs its EXIT trap on exit alone, not when a signal ends it (as
# Ctrl-C or kill do, or a write to ctest's output after ctest has gone):
# those signals are turned into exits.
#
# make_scratch PARENT: the same in PARENT, in place of the folder made now;
# says whether PARENT took it.
trap 'eval "${before_removal:-}"; [ -z "$scratch" ] || rm -rf "$scratch"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 141' PIPE
trap 'exit 143' TERM

make_scratch() {
  [ -z "$scratch" ] || rm -rf "$scratch"
  scratch=$(mktemp -d ${1:+-p "$1"} 2> /dev/null) && return 0
  scratch=
  return 1
}

scratch=
make_scratch || exit 1
