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
# Every fuzz_*.cpp is a target that must build, start and run: a missing binary, a fuzzer that
# exits with an error or one that reports no executed input fails the run.
for source in tests/fuzz/fuzz_*.cpp; do
  name="$(basename "$source" .cpp)"
  fuzzer="build-fuzz/tests/fuzz/$name"
  if [ ! -x "$fuzzer" ]; then
    echo "$name was not built ($fuzzer is missing)"; exit 1
  fi
  corpus="tests/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$scratch/$name"
  echo "== $name for ${seconds}s"
  status=0
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$scratch/$name-" \
    "$scratch/$name" "$corpus" >"$scratch/$name.log" 2>&1 || status=$?
  grep -E '^(Done|stat::number_of_executed_units|==.*ERROR|SUMMARY)' "$scratch/$name.log" || true
  if ls "$scratch/$name"-* >/dev/null 2>&1; then
    echo "$name found a failing input:"; ls "$scratch/$name"-*; exit 1
  fi
  units="$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name.log")"
  if [ "$status" -ne 0 ] || [ -z "$units" ] || [ "$units" -eq 0 ]; then
    echo "$name did not run (exit $status, executed units: ${units:-none}); its output ends:"
    tail -n 20 "$scratch/$name.log"; exit 1
  fi
done
