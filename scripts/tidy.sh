#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source file of src/, using the
# compile commands of build/ (scripts/build.sh makes them); non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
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
