#!/usr/bin/env bash
# Keeps the fuzz build of tests/fuzz/README.md and the benchmarks from
# rotting: in the fuzz build's configuration (clang-14, the library, the
# harnesses and the benchmarks), a -fsyntax-only pass over every source of
# compile_commands.json, a fraction of the cost of building it. The generated
# grammar sources are generated first.
#   clang_check.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

BUILD_DIR=${1:-$DRAVO_ROOT/build-clang}
dravo_install_packages
cmake -S "$DRAVO_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DDRAVO_SANITIZE=ON \
  -DDRAVO_BUILD_FUZZERS=ON -DDRAVO_BUILD_TESTS=OFF -DDRAVO_BUILD_PYTHON=OFF -DDRAVO_BUILD_BENCH=ON \
  > "$BUILD_DIR.log" 2>&1 \
  || { cat "$BUILD_DIR.log"; exit 1; }

# One line per source: the directory, then the compile command made a
# syntax check (no object written).
commands=$(python3 - "$BUILD_DIR" <<'PY'
import json, shlex, sys
build = sys.argv[1]
for entry in json.load(open(f"{build}/compile_commands.json")):
    words = shlex.split(entry["command"])
    kept, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-MF", "-MT"):
            skip = True
        elif word not in ("-c", "-MD"):
            kept.append(word)
    print(entry["directory"], shlex.join(kept + ["-fsyntax-only"]), sep="\t")
PY
)
generated=$(python3 - "$BUILD_DIR" <<'PY'
import json, os, sys
build = os.path.realpath(sys.argv[1])
for entry in json.load(open(f"{build}/compile_commands.json")):
    path = os.path.realpath(entry["file"])
    if path.startswith(build + "/"):
        print(os.path.relpath(path, build))
PY
)
# Only the generating commands themselves: building the files as ninja
# targets would first build the libraries they are ordered after.
for file in $generated; do
  ninja -C "$BUILD_DIR" -t commands -s "$file" | bash >> "$BUILD_DIR.log" 2>&1 \
    || { cat "$BUILD_DIR.log"; exit 1; }
done

count=$(printf '%s\n' "$commands" | wc -l)
if printf '%s\n' "$commands" \
    | xargs -d '\n' -P "${DRAVO_JOBS:-$(nproc)}" -I{} bash -c \
        'IFS=$'"'"'\t'"'"' read -r dir cmd <<< "$1"; cd "$dir" && eval "$cmd"' _ {}; then
  echo "clang-14 syntax check: $count sources"
else
  echo "clang-14 syntax check failed"
  exit 1
fi
