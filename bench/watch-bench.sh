#!/usr/bin/env bash
# kmm watch against the controller simulator for a while: its resident memory and the CPU it
# used, sampled every 10 s from /proc, and how many rows it wrote.
#
# usage: bench/watch-bench.sh [SECONDS] [BUILD_DIR] [OUT_DIR]
#   SECONDS    how long to watch (default 600)
#   BUILD_DIR  with kmm and controller-sim built (default build)
#   OUT_DIR    the recording and the simulator's output (default /tmp/kmm-watch-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=$(realpath "${2:-build}")
out=${3:-/tmp/kmm-watch-bench}
kmm="$build/src/cli/kmm"
sim="$build/tools/controller-sim/controller-sim"
for program in "$kmm" "$sim"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target kmm controller-sim" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

"$sim" --tcp 0 >"$out/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -q "listening on" "$out/sim.out" 2>/dev/null && break
  sleep 0.05
done
port=$(grep -o '127.0.0.1:[0-9]*' "$out/sim.out" | head -1 | cut -d: -f2)

uptime
"$kmm" --tcp "127.0.0.1:$port" watch --csv --out "$out/watch.csv" 2>"$out/watch.err" &
watch=$!
pids+=($watch)
hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$watch/stat"; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$watch/status"; }
sleep 2
start_ticks=$(cpu_ticks)
start_ms=$(date +%s%3N)
echo "seconds rss_kib cpu_percent_since_start rows"
for ((t = 10; t <= seconds; t += 10)); do
  sleep 10
  ticks=$(cpu_ticks)
  now_ms=$(date +%s%3N)
  cpu=$(awk -v d=$((ticks - start_ticks)) -v hz="$hz" -v ms=$((now_ms - start_ms)) 'BEGIN {printf "%.2f", 100 * d / hz / (ms / 1000)}')
  echo "$t $(rss_kib) $cpu $(($(wc -l <"$out/watch.csv") - 3))"
done
kill -TERM "$watch"
wait "$watch" && echo "exit 0" || echo "exit $?"
uptime
