#!/usr/bin/env bash
# Installs what is missing, builds the command optimised, then reads the
# problem given by FILE... (one ANML file, or a PDDL domain and problem),
# plans and prints the plan. The set-up (package queries, cmake) is skipped
# while the last build that succeeded started after every change to the
# sources it is made from. A failed set-up exits 2: 1 means "Plan invalid".
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

BUILD_DIR=${DRAVO_RELEASE_DIR:-$DRAVO_ROOT/build-release}
COMMAND=$BUILD_DIR/tools/dravo-plan
# Touched when a build starts, kept only when it succeeds: a source edited
# during a build is newer than it, and so is built again next time.
BUILT_STAMP=$BUILD_DIR/plan-sh-built
LOG=$BUILD_DIR.log

# The files the command is built from; the first one newer than the stamp.
changed_source() {
  find "$DRAVO_ROOT/CMakeLists.txt" "$DRAVO_ROOT/cmake" "$DRAVO_ROOT/include" \
    "$DRAVO_ROOT/src" "$DRAVO_ROOT/tools" "$DRAVO_ROOT/scripts/setup.sh" \
    "$DRAVO_ROOT/scripts/plan.sh" -newer "$BUILT_STAMP" -print -quit
}

build_is_current() {
  [ -x "$COMMAND" ] && [ -f "$BUILT_STAMP" ] && [ -z "$(changed_source)" ]
}

build() {
  if [ -d "$BUILD_DIR/CMakeFiles" ]; then
    echo "$0: building the command in $BUILD_DIR; log: $LOG" >&2
  else
    echo "$0: building the command in $BUILD_DIR (the first build takes minutes); log: $LOG" >&2
  fi
  mkdir -p "$BUILD_DIR"
  rm -f "$BUILT_STAMP"
  local started
  started=$(mktemp "$BUILD_DIR/plan-sh-started.XXXXXX")
  if ! dravo_setup "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DDRAVO_BUILD_TESTS=OFF \
    -DDRAVO_BUILD_PYTHON=OFF > "$LOG" 2>&1; then
    rm -f "$started"
    tail -n 20 "$LOG" >&2
    echo "$0: the build failed; the whole log is in $LOG" >&2
    exit 2
  fi
  mv "$started" "$BUILT_STAMP"
}

build_is_current || build
# The command names itself in its help and usage as it was called.
exec -a "$0" "$COMMAND" "$@"
