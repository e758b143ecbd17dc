#!/usr/bin/env bash
# Soak run: the real window (soak_window) polls a simulated controller over Modbus TCP and,
# at the same time, a second window over RTU on a socat pseudo-terminal pair, with a
# corrupted response every 50 transactions, then prints the figures of both runs and
# what the simulators saw (requests by function code, faults injected).
#
# usage: bench/soak.sh [BUILD_DIR] [MINUTES] [OUT_DIR]
#   BUILD_DIR  with soak_window and controller-sim built (default build-robust)
#   MINUTES    length of each run (default 30)
#   OUT_DIR    where the logs go (default /tmp/kmm-soak)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-robust}")
minutes=${2:-30}
out=${3:-/tmp/kmm-soak}
faults=(--bad-crc-every 50)

soak="$build/bench/soak/soak_window"
sim="$build/tools/controller-sim/controller-sim"
for program in "$soak" "$sim"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target soak_window controller-sim" >&2; exit 2; }
done
command -v socat >/dev/null || { echo "socat is missing (scripts/install-deps.sh)" >&2; exit 2; }
mkdir -p "$out"
rm -f "$out"/*.log "$out"/*.txt

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Waits until file $1 has a line matching $2; prints the line.
wait_for() {
  for _ in $(seq 100); do
    if grep -m1 -e "$2" "$1" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for '$2' in $1" >&2
  return 1
}

# Modbus TCP: the simulator on a free loopback port.
nice "$sim" --tcp 0 "${faults[@]}" --log "$out/sim-tcp.log" >"$out/sim-tcp.txt" 2>&1 &
pids+=($!)
port=$(wait_for "$out/sim-tcp.txt" "listening on" | sed 's/.*://')

# Modbus RTU: a pseudo-terminal pair; the simulator on one end, the window's adapter on the other.
socat -d -d "pty,raw,echo=0,link=$out/adapter-pty" "pty,raw,echo=0,link=$out/sim-pty" 2>"$out/socat.txt" &
pids+=($!)
for _ in $(seq 100); do [[ -e $out/adapter-pty && -e $out/sim-pty ]] && break; sleep 0.1; done
nice "$sim" --rtu "$out/sim-pty" "${faults[@]}" --log "$out/sim-rtu.log" >"$out/sim-rtu.txt" 2>&1 &
pids+=($!)
wait_for "$out/sim-rtu.txt" "listening on" >/dev/null

echo "soak: $minutes min per link, simulator faults: ${faults[*]}, started $(date -u +%FT%TZ)"
export QT_QPA_PLATFORM=offscreen
nice /usr/bin/time -v "$soak" --tcp "$port" --minutes "$minutes" >"$out/soak-tcp.txt" 2>"$out/soak-tcp.err" &
tcp_pid=$!
nice /usr/bin/time -v "$soak" --rtu "$out/adapter-pty" --minutes "$minutes" >"$out/soak-rtu.txt" 2>"$out/soak-rtu.err" &
rtu_pid=$!
status=0
wait $tcp_pid || status=1
wait $rtu_pid || status=1
cleanup
pids=()

# Function code of every request the simulator received (TCP: after the 7-byte header).
summarise() {
  local link=$1 log=$2 at=$3
  echo "== $link"
  grep -v '^sample:' "$out/soak-$link.txt"
  grep -E 'Maximum resident|Exit status|signal' "$out/soak-$link.err" || true
  awk -v at="$at" '
    $2 == "RX" { requests++; fc[$(3 + at)]++ }
    $2 == "TX" { responses++ }
    /CRC corrupted|unit identifier corrupted/ { corrupted++ }
    END {
      printf "sim_requests: %d\nsim_responses: %d\nsim_corrupted: %d\n", requests, responses, corrupted
      for (code in fc) printf "sim_requests_function_%s: %d\n", code, fc[code]
    }' "$log"
}
summarise tcp "$out/sim-tcp.log" 7
summarise rtu "$out/sim-rtu.log" 1
echo "soak: ended $(date -u +%FT%TZ), status $status"
exit $status
