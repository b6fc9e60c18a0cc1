#!/usr/bin/env bash
# Runs the Python tests (tests/python/test_*.py) against the extension module
# built in BUILD_DIR, with Debian's interpreter.
#   scripts/pytest.sh BUILD_DIR [pytest arguments...]
#
# In a sanitized build the module and libdravo carry AddressSanitizer, which
# must be the first library of the process: it is preloaded into the
# interpreter, together with the C++ runtime so that its exception interceptor
# finds the real __cxa_throw. Leak detection is off for the interpreter, whose
# own allocations that live until exit would be reported; the C and C++ suites
# run with it on, and the Python tests measure growth of the heap themselves.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [pytest arguments...]" >&2
  exit 2
fi
BUILD_DIR=$(cd "$1" && pwd)
shift
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PYTHON=/usr/bin/python3

# pytest's folders (tmp_path) go in a scratch folder of this run's, removed
# however the run ends: not under the temporary folder's pytest-of-USER, a
# name another user may have taken first.
scratch=$(mktemp -d)
trap 'LD_PRELOAD= rm -rf "$scratch"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

export PYTHONPATH="$BUILD_DIR/bindings/python:$BUILD_DIR/tests/python:$ROOT/tests/python${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1

if grep -q '^DRAVO_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  export LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libstdc++.so)"
  export ASAN_OPTIONS=detect_leaks=0
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi

cd "$ROOT/tests/python"
"$PYTHON" -m pytest -p no:cacheprovider -q --basetemp="$scratch/pytest" "$@"
