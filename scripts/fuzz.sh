#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for SECONDS (default 30)
# from its committed corpus; new inputs go to a scratch folder, crashes fail the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
bash scripts/install-deps.sh fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKMM_FUZZ=ON -DKMM_GUI=OFF -DKMM_TOOLS=OFF >/dev/null
cmake --build build-fuzz --target kmm_fuzzers
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for fuzzer in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name="$(basename "$fuzzer")"
  corpus="tests/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$scratch/$name"
  echo "== $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$scratch/$name-" \
    "$scratch/$name" "$corpus" 2>&1 | grep -E '^(Done|stat::number_of_executed_units|==.*ERROR|SUMMARY)' || true
  if ls "$scratch/$name"-* >/dev/null 2>&1; then
    echo "$name found a failing input:"; ls "$scratch/$name"-*; exit 1
  fi
done
