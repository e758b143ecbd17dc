#!/usr/bin/env bash
# The end-to-end tests that once failed on a loaded machine, ROUNDS times (default 20) with two busy
# loops running beside them: passes and failures per test and the machine's load, so that a test
# that depends on time rather than on what happens shows up here before it shows up in CI.
#   bench/e2e-stress.sh [ROUNDS] [CTEST_REGEX]
# BUILD=build (built with the tests), BUSY=2 busy loops, CPUS=0,1: the tests (two at a time) and the
# busy loops share these cores, as on a CI machine of two cores. NICE=-10 puts the loops ahead of the
# tests (the scheduler otherwise favours the tests, which mostly sleep, and hardly delays them).
# Not run by CI.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-20}
regex=${2:-'SimHarnessTest|LanguageSimTest|FaultTest|TrendBus\.|TrendWindowFaultCycleTest'}
build=${BUILD:-build}
[ -d "$build" ] || { echo "e2e-stress.sh: no build folder $build" >&2; exit 2; }
out=$(mktemp -d)
busy=()
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT
cpus=${CPUS:-0,1}
for _ in $(seq "${BUSY:-2}"); do
  nice -n "${NICE:-0}" taskset -c "$cpus" bash -c 'while :; do :; done' &
  busy+=($!)
done
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; ${#busy[@]} busy loops (nice ${NICE:-0})" \
  "and the tests on cores $cpus"
for round in $(seq "$rounds"); do
  (cd "$build" && taskset -c "$cpus" ctest -R "$regex" -j2 --timeout 300 --no-tests=error >"$out/round-$round.txt" 2>&1) || true
  # A line: "N/M Test #K: NAME ....   Passed   1.2 sec" or "***Failed", "***Timeout" ...
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .*[ .](\*\*\*)?(Passed|Failed|Timeout|Exception|Not Run).*/\1 \3/p' \
    "$out/round-$round.txt" >"$out/round-$round.results"
  cat "$out/round-$round.results" >>"$out/results.txt"
  echo "round $round: $(awk '$2 == "Passed"' "$out/round-$round.results" | wc -l) passed," \
    "$(awk '$2 != "Passed"' "$out/round-$round.results" | wc -l) failed, load $(cut -d' ' -f1 /proc/loadavg)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "passes failures test"
awk '{ n[$1]++; if ($2 == "Passed") p[$1]++ } END { for (t in n) printf "%6d %8d %s\n", p[t], n[t] - p[t], t }' \
  "$out/results.txt" | sort -k3
failed=$(awk '$2 != "Passed"' "$out/results.txt" | wc -l)
echo "failures in all: $failed"
[ "$failed" -eq 0 ]
