#!/usr/bin/env bash
# kmm serve's figures, each side by side with the same work directly on the bus, in one run. Every bus
# is controller-sim on a pseudo-terminal behind bench/paced-line.py at 115200 baud 8N1 (each byte as late
# as the line makes it, one direction at a time); the gateway and the direct master open the same end.
#   1. a scan of 2..99 (controllers at 2, 50, 99) by kmm and by the window: on the bus, and over Modbus
#      TCP through kmm serve (target: at most 1.1 x on the bus)
#   2. a 64 KiB update by kmm: per block through kmm serve against on the bus (target: at most 1.05 x)
#   3. 8 clients reading units 2..9 as fast as they can (kmm watch each): answers per second through
#      kmm serve against one kmm alone on the bus (target: at least 0.9 x), then 8 readers with 4
#      requests in flight each that check every answer is their own (bench/serve-client.py)
#   4. an energy manager polling unit 2 every 100 ms while kmm updates unit 3 (64 KiB): the manager's
#      answer time p99 in block transactions (a block's share of the update alone), with the manager at
#      priority high and at normal (target: at most 2), and the update against alone (at most 1.2 x)
#   5. kmm serve answering 200 requests per second (on a bare pty, which carries that): its CPU (at most
#      5 % of one core) and resident memory (at most 16 MiB)
#   6. the size of the arm64 package in dist/ (bash scripts/gateway-package.sh arm64 makes it)
#
# usage: bench/serve-bench.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=${2:-/tmp/serve-bench}
kmm="$build/src/cli/kmm"
sim="$build/tools/controller-sim/controller-sim"
window="$build/bench/bench_window"
for program in "$kmm" "$sim" "$window"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target kmm controller-sim bench_window" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out"
# shellcheck source=bench/bench-lib.sh
source "$PWD/bench/bench-lib.sh"
client=(python3 "$PWD/bench/serve-client.py")
baud=115200

# bus NAME SIM_OPTIONS...: controller-sim behind the paced line; a master opens $out/NAME.a.
bus() {
  local name=$1
  shift
  pty_pair "$name"
  pty_pair "$name-sim"
  python3 bench/paced-line.py --baud "$baud" "$out/$name.b" "$out/$name-sim.a" >"$out/$name-line.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q 'line ready' "$out/$name-line.out" && break; sleep 0.05; done
  start_sim "$name" --rtu "$out/$name-sim.b" --baud "$baud" "$@"
}

# raw_bus NAME SIM_OPTIONS...: controller-sim on a bare pty pair, bytes at any speed; a master opens $out/NAME.a.
raw_bus() {
  local name=$1
  shift
  pty_pair "$name"
  start_sim "$name" --rtu "$out/$name.b" --baud "$baud" "$@"
}

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# serve BUS OPTIONS...: kmm serve on the bus; sets $gw_port and $gw_pid. stop_serve ends it.
serve() {
  local name=$1
  shift
  gw_port=$(free_port)
  "$kmm" serve --port "$out/$name.a" --baud "$baud" --listen "127.0.0.1:$gw_port" "$@" >"$out/serve-$name.out" 2>&1 &
  gw_pid=$!
  pids+=("$gw_pid")
  for _ in $(seq 200); do grep -q 'Gateway bereit' "$out/serve-$name.out" && return; sleep 0.05; done
  echo "kmm serve did not start: $(cat "$out/serve-$name.out")" >&2
  exit 2
}
stop_serve() { kill "$gw_pid" 2>/dev/null || true; wait "$gw_pid" 2>/dev/null || true; }

answers() { grep -c ' TX ' "$out/$1.log" || true; }  # answers the bus's controllers sent so far
per_s() { awk -v n="$1" -v ms="$2" 'BEGIN { printf "%.1f", n * 1000 / ms }'; }
json() { python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }
window_figure() { sed -n "s/^$2  *= \([0-9.]*\).*/\1/p" "$out/$1" | head -1; }

echo "uptime before: $(uptime)"

echo "== 1. scan 2..99"
bus scan --slave 2 --slave 50 --slave 99
bus_ms=$(timed_ms "$kmm" --port "$out/scan.a" --baud "$baud" scan)
bus_found=$(tr '\n' ' ' <"$out/last.out")
"$window" scan-rtu --baud "$baud" --adapter "$out/scan.a" >"$out/window-bus.txt" 2>&1 || true
serve scan
gw_ms=$(timed_ms "$kmm" --tcp "127.0.0.1:$gw_port" scan)
gw_found=$(tr '\n' ' ' <"$out/last.out")
"$window" scan-tcp --port "$gw_port" >"$out/window-gw.txt" 2>&1 || true
stop_serve
window_bus=$(window_figure window-bus.txt wall)
window_gw=$(window_figure window-gw.txt wall)
echo "kmm_scan_bus_s = $(ratio "$bus_ms" 1000) (found: $bus_found)"
echo "kmm_scan_gateway_s = $(ratio "$gw_ms" 1000) (found: $gw_found)"
echo "window_scan_bus_s = ${window_bus:-?} ($(grep -m1 '^scan (RTU) found' "$out/window-bus.txt" || echo 'no result'))"
echo "window_scan_gateway_s = ${window_gw:-?} ($(grep -m1 '^scan (TCP) found' "$out/window-gw.txt" || echo 'no result'))"
check "kmm scan through kmm serve <= 1.1 x on the bus" "$(ratio "$gw_ms" "$bus_ms")" 1.1
check "window scan through kmm serve <= 1.1 x on the bus" "$(ratio "${window_gw:-1e9}" "${window_bus:-1}")" 1.1

echo "== 2. 64 KiB update"
head -c 65536 /dev/urandom >"$out/fw64.bin"
bus upd --updated-version 5 --image-out "$out/upd.bin"
bus_ms=$(timed_ms "$kmm" --port "$out/upd.a" --baud "$baud" update "$out/fw64.bin")
cmp -s "$out/upd.bin" "$out/fw64.bin" && bus_same=yes || bus_same=NO
rm -f "$out/upd.bin"
serve upd
gw_ms=$(timed_ms "$kmm" --tcp "127.0.0.1:$gw_port" update "$out/fw64.bin")
stop_serve
cmp -s "$out/upd.bin" "$out/fw64.bin" && gw_same=yes || gw_same=NO
echo "update_bus_ms_per_block = $(ratio "$bus_ms" 1024) (image identical: $bus_same)"
echo "update_gateway_ms_per_block = $(ratio "$gw_ms" 1024) (image identical: $gw_same)"
check "update per block through kmm serve <= 1.05 x on the bus" "$(ratio "$gw_ms" "$bus_ms")" 1.05

echo "== 3. 8 clients, units 2..9"
seconds=10
slaves=()
for u in 2 3 4 5 6 7 8 9; do slaves+=(--slave "$u"); done
bus many "${slaves[@]}"
a0=$(answers many)
alone_ms=$(timed_ms "$kmm" --port "$out/many.a" --baud "$baud" --unit 2 watch modbus_address --seconds "$seconds" --csv)
alone=$(( $(answers many) - a0 ))
serve many
a0=$(answers many)
t0=$(now_ms)
for u in 2 3 4 5 6 7 8 9; do
  "$kmm" --tcp "127.0.0.1:$gw_port" --unit "$u" watch modbus_address --seconds "$seconds" --csv >"$out/watch-$u.csv" 2>"$out/watch-$u.err" &
  watchers+=($!)
done
for pid in "${watchers[@]}"; do wait "$pid" || echo "a kmm watch through the gateway failed" >&2; done
through_ms=$(( $(now_ms) - t0 ))
through=$(( $(answers many) - a0 ))
own=0
for u in 2 3 4 5 6 7 8 9; do
  awk -F, -v u="$u" 'NR > 3 && $NF + 0 != u { bad = 1 } END { exit bad }' "$out/watch-$u.csv" && own=$((own + 1))
done
readers_wrong=0 readers_answers=0
for u in 2 3 4 5 6 7 8 9; do "${client[@]}" reader "127.0.0.1:$gw_port" "$u" 5 4 >"$out/reader-$u.json" & readers+=($!); done
for pid in "${readers[@]}"; do wait "$pid" || true; done
for u in 2 3 4 5 6 7 8 9; do
  r=$(cat "$out/reader-$u.json")
  readers_wrong=$((readers_wrong + $(json "$r" wrong)))
  readers_answers=$((readers_answers + $(json "$r" answers)))
done
stop_serve
echo "kmm_alone_answers_per_s = $(per_s "$alone" "$alone_ms")"
echo "gateway_8_clients_answers_per_s = $(per_s "$through" "$through_ms") ($own of 8 watches saw only their own unit)"
echo "readers_8x4_in_flight: $readers_answers answers checked, $readers_wrong not their own"
check "8 clients through kmm serve >= 0.9 x kmm alone (alone / through <= 1.111)" \
  "$(ratio "$(per_s "$alone" "$alone_ms")" "$(per_s "$through" "$through_ms")")" 1.111
check "every answer to its asker" "$((readers_wrong + 8 - own))" 0

echo "== 4. energy manager and an update"
bus site --slave 2 --slave 3 --updated-version 5 --image-out "$out/site.bin"
serve site --client "127.0.0.2 operate high"
alone_ms=$(timed_ms "$kmm" --tcp "127.0.0.1:$gw_port" --unit 3 update "$out/fw64.bin")
block_ms=$(ratio "$alone_ms" 1024)
manager_alone=$("${client[@]}" poll "127.0.0.1:$gw_port" 2 5 100 2>&1)
stop_serve
for priority in high normal; do
  serve site --client "127.0.0.2 operate $priority"
  SERVE_CLIENT_SOURCE=127.0.0.2 "${client[@]}" poll "127.0.0.1:$gw_port" 2 "$(ratio "$alone_ms" 1000)" 100 \
    >"$out/manager-$priority.json" &
  manager=$!
  with_ms=$(timed_ms "$kmm" --tcp "127.0.0.1:$gw_port" --unit 3 update "$out/fw64.bin")
  wait "$manager" || true
  stop_serve
  m=$(cat "$out/manager-$priority.json")
  p99=$(json "$m" p99_ms)
  echo "manager_$priority: p99 $p99 ms, median $(json "$m" median_ms) ms, max $(json "$m" max_ms) ms," \
    "$(json "$m" answers) answers, $(json "$m" wrong) wrong; update $(ratio "$with_ms" 1000) s"
  check "manager p99 <= 2 block transactions ($block_ms ms each), priority $priority" "$(ratio "$p99" "$block_ms")" 2
  check "update beside the manager <= 1.2 x alone, priority $priority" "$(ratio "$with_ms" "$alone_ms")" 1.2
done
echo "update_alone_s = $(ratio "$alone_ms" 1000) ($block_ms ms per block); manager alone: $manager_alone"

echo "== 5. kmm serve at 200 requests per second"
# On a bare pty: 200 serial-number reads a second are more than the paced 115200 baud line carries.
raw_bus load --slave 2
serve load
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$gw_pid/stat"; }
c0=$(cpu_ticks)
t0=$(now_ms)
"${client[@]}" poll "127.0.0.1:$gw_port" 2 30 5 >"$out/load.json"
load_ms=$(( $(now_ms) - t0 ))
c1=$(cpu_ticks)
rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$gw_pid/status")
hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$gw_pid/status")
stop_serve
cpu=$(awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v ms="$load_ms" 'BEGIN { printf "%.2f", 100 * c / hz / (ms / 1000) }')
l=$(cat "$out/load.json")
echo "load: $(per_s "$(json "$l" answers)" "$load_ms") answers per second, $(json "$l" wrong) wrong, p99 $(json "$l" p99_ms) ms"
echo "gateway_cpu_percent = $cpu"
echo "gateway_rss_kib = $rss (peak $hwm)"
check "kmm serve CPU at 200 requests/s <= 5 % of one core" "$cpu" 5
check "kmm serve resident memory <= 16 MiB" "$hwm" 16384

echo "== 6. arm64 package"
deb=$(ls -t dist/korvante-kmm_*_arm64.deb 2>/dev/null | head -1 || true)
if [[ -n $deb ]]; then
  echo "arm64_package = $deb, $(stat -c %s "$deb") bytes (installed $(dpkg-deb -f "$deb" Installed-Size) KiB)"
else
  echo "arm64_package = none in dist/ (bash scripts/gateway-package.sh arm64)"
fi
echo "uptime after: $(uptime)"
