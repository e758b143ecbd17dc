#!/usr/bin/env bash
# Runs the bench programs and prints every figure with the machine's load (uptime) before
# and after each run. Builds what it needs in the build directory first.
#
#   bench/run.sh [scenario...]      scenarios: micro ticks idle-cpu update scan-tcp scan-rtu
#                                   poll poll-monitor monitor log flood memory (default: all but memory)
#   BUILD=/path/to/build bench/run.sh ...   (default: build-perf next to this folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build-perf}"
scenarios=("$@")
if [ ${#scenarios[@]} -eq 0 ]; then
  scenarios=(micro ticks idle-cpu update scan-tcp scan-rtu poll poll-monitor monitor log flood)
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKMM_BENCH=ON -DKMM_TOOLS=ON >/dev/null
fi
cmake --build "$build" -j2 --target bench_tick bench_binder bench_window controller-sim >/dev/null

export QT_QPA_PLATFORM=offscreen
status=0
for scenario in "${scenarios[@]}"; do
  echo "=== $scenario"
  echo "uptime before: $(uptime)"
  case "$scenario" in
    micro)
      "$build/bench/bench_tick" || status=1
      "$build/bench/bench_binder" 2>/dev/null || status=1 ;;
    ticks)    "$build/bench/bench_window" ticks --count 2000 || status=1 ;;
    idle-cpu) "$build/bench/bench_window" idle-cpu --seconds 60 || status=1 ;;
    update)   "$build/bench/bench_window" update --kib 64 || status=1 ;;
    scan-tcp) "$build/bench/bench_window" scan-tcp || status=1 ;;
    scan-rtu) "$build/bench/bench_window" scan-rtu --baud 115200 || status=1 ;;
    poll)     "$build/bench/bench_window" poll --seconds 60 || status=1 ;;
    poll-monitor) "$build/bench/bench_window" poll --seconds 60 --monitor 1 || status=1 ;;
    monitor)  "$build/bench/bench_window" monitor --frames 100000 || status=1 ;;
    log)      "$build/bench/bench_window" log --lines 200000 || status=1 ;;
    flood)
      "$build/bench/bench_window" flood-tcp --seconds 30 || status=1
      "$build/bench/bench_window" flood-rtu --seconds 30 || status=1 ;;
    memory)   "$build/bench/bench_window" poll --seconds 600 || status=1 ;;
    *) echo "unknown scenario $scenario" >&2; status=2 ;;
  esac 2> >(grep -v XDG_RUNTIME_DIR >&2)
  echo "uptime after: $(uptime)"
done
exit $status
