#!/usr/bin/env bash
# The figures of trends of every row and of trends heard while listening:
#  - "Verlauf" live with every row of one controller chosen, against polling alone: the window's CPU
#    (target: at most 5 % of one core above polling alone) and the tick periods (target: p99 <= 12 ms);
#  - listening to a saturated 115200 baud bus of 8 slaves, every slave with its trend and "Verlauf" live
#    on one: valid frames found (target 100 %), the window's CPU (target <= 8 % of one core);
#  - the memory of the trends of 8 slaves heard for 24 hours (target <= 150 MiB), made by the bench.
# usage: bench/trend-bench.sh [SECONDS] [BUILD_DIR]   (SECONDS per run, default 60; BUILD_DIR default build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=$(realpath "${2:-build}")
export QT_QPA_PLATFORM=offscreen
window="$build/bench/bench_window"
listen="$build/bench/bench_listen_window"
for program in "$window" "$listen"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target bench_window bench_listen_window" >&2; exit 2; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "uptime before: $(uptime)"
# A bench program's exit status says whether its own targets passed; the figures are judged below.
"$window" poll --seconds "$seconds" > "$out/poll.txt" || true
"$window" poll --seconds "$seconds" --trend 1 > "$out/trend.txt" || true
figure() { grep -m1 "^ *$2 *=" "$1" | sed 's/.*= *//; s/ .*//'; }
alone=$(figure "$out/poll.txt" cpu)
live=$(figure "$out/trend.txt" cpu)
p99=$(grep -A3 "^tick periods (polling)" "$out/trend.txt" | figure /dev/stdin p99)
echo "polling alone:                       CPU $alone % of one core, tick p99 $(grep -A3 "^tick periods (polling)" "$out/poll.txt" | figure /dev/stdin p99) ms"
echo "polling with Verlauf, every row live: CPU $live % of one core, tick p99 $p99 ms, reads/s $(figure "$out/trend.txt" "reads per second")"
python3 - "$alone" "$live" "$p99" <<'PY'
import sys
alone, live, p99 = map(float, sys.argv[1:])
print("target Verlauf CPU <= 5 %% above polling alone (%+.2f): %s" % (live - alone, "PASS" if live - alone <= 5 else "FAIL"))
print("target tick p99 <= 12 ms (%.2f): %s" % (p99, "PASS" if p99 <= 12 else "FAIL"))
PY

{ "$listen" busy --seconds "$seconds" --slaves 8 --trend 1 || true; } | grep -v "^load average" | tee "$out/busy.txt"
python3 - "$out/busy.txt" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
found = float(re.search(r"found: +\d+ frames \(([\d.]+) %\)", text).group(1))
cpu = float(re.search(r"CPU ([\d.]+) % of one core", text).group(1))
print("target 100 %% of valid frames (%.2f %%): %s" % (found, "PASS" if found >= 100 else "FAIL"))
print("target window CPU <= 8 %% of one core while listening with trends (%.2f %%): %s" % (cpu, "PASS" if cpu <= 8 else "FAIL"))
PY

{ "$listen" trend-day --slaves 8 --hours 24 || true; } | grep -v "^load average"
echo "uptime after: $(uptime)"
