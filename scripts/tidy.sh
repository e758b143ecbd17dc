#!/usr/bin/env bash
# Checks the sources, non-zero on any finding: no Qt include in the layers that use the standard
# library only (src/core, src/link, src/catalog, src/control); every C++ file of src/ and tests/
# formatted as .clang-format says; then clang-tidy with the checks of .clang-tidy over every source
# file of src/, using the compile commands of build/ (scripts/build.sh makes them).
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
qt=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]|qt)' \
  --include='*.h' --include='*.cpp' src/core src/link src/catalog src/control || true)
if [ -n "$qt" ]; then
  echo "$qt" >&2
  echo "tidy.sh: Qt included above in a layer without Qt (src/core, src/link, src/catalog, src/control)" >&2
  status=1
fi
mapfile -d '' sources < <(find src tests \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if ! clang-format --dry-run -Werror "${sources[@]}" 2>/dev/null; then
  clang-format --dry-run "${sources[@]}" 2>&1 | grep -E "(warning|error):" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  echo "tidy.sh: these files differ from .clang-format (clang-format -i FILE formats one)" >&2
  status=1
fi
[ "$status" -eq 0 ] || exit "$status"
if [ ! -f build/compile_commands.json ]; then
  echo "tidy.sh: build/compile_commands.json is missing: run scripts/build.sh first" >&2
  exit 2
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p build -j "$(nproc)" -quiet "$PWD/src/" >"$log" 2>&1; then
  grep -E "(warning|error):" "$log" | sort -u >&2 || cat "$log" >&2
  echo "tidy.sh: clang-tidy found the above" >&2
  exit 1
fi
echo "tidy.sh: clang-tidy clean on src/ ($(grep -c '"file": "[^"]*/src/' build/compile_commands.json) files)"
