#!/usr/bin/env bash
# Installs what is missing, builds the library optimised, then reads the
# problem given by FILE... (one ANML file, or a PDDL domain and problem),
# plans and prints the plan.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

BUILD_DIR=${DRAVO_RELEASE_DIR:-$DRAVO_ROOT/build-release}
dravo_setup "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DDRAVO_BUILD_TESTS=OFF -DDRAVO_BUILD_PYTHON=OFF \
  > "$BUILD_DIR.log" 2>&1 || { cat "$BUILD_DIR.log"; exit 1; }
exec "$BUILD_DIR/tools/dravo-plan" "$@"
