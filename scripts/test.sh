#!/usr/bin/env bash
# Installs what is missing, builds the library and its tests with
# AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, checks
# that clang-14 takes every source, and runs every test suite.
# Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

BUILD_DIR=${DRAVO_BUILD_DIR:-$DRAVO_ROOT/build}
dravo_setup "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" -DDRAVO_SANITIZE=ON -DDRAVO_BUILD_TESTS=ON -DDRAVO_WERROR=ON

# The fuzz harnesses build with clang-14 (tests/fuzz/README.md): a syntax pass
# keeps the whole tree compiling with it.
"$DRAVO_ROOT/scripts/clang_check.sh" "$BUILD_DIR-clang"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"

if compgen -G "$DRAVO_ROOT/tests/python/test_*.py" > /dev/null; then
  "$DRAVO_ROOT/scripts/pytest.sh" "$BUILD_DIR"
fi
