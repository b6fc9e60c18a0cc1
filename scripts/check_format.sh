#!/usr/bin/env bash
# Fails when a C or C++ source differs from what clang-format makes of it under
# the committed .clang-format; prints the files that differ. With --fix, formats
# them in place instead.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 2
command -v clang-format > /dev/null || { echo "clang-format is not installed (scripts/setup.sh installs it)"; exit 2; }

if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.c' '*.h' '*.cpp' '*.hpp')
else
  mapfile -t files < <(find src include tools bindings tests bench -name '*.c' -o -name '*.h' \
                         -o -name '*.cpp' -o -name '*.hpp' | sort)
fi

if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 clang-format -i
  exit 0
fi

# clang-format names each unformatted file in lines "FILE:LINE:COL: error: ...".
mapfile -t differ < <(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 20 clang-format --dry-run --Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
for file in "${differ[@]}"; do echo "not formatted: $file (scripts/check_format.sh --fix)"; done
echo "formatting: ${#files[@]} files, ${#differ[@]} not formatted"
[ ${#differ[@]} -eq 0 ]
