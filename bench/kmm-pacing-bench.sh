#!/usr/bin/env bash
# kmm paced by the wire side by side with what a technician would script instead, in one run,
# against the controller simulator:
#   1. 64 KiB update over TCP: kmm against a pymodbus script of the same transactions, images compared
#   2. 16 KiB update over RTU on a socat pty at 115200 baud: time per block, kmm against pymodbus
#   3. the same through the latency relay (wire time at 115200 baud, chip latency 1 ms): time per
#      block (slope between a 4 and a 16 KiB update) against the wire's own time per block
#   4. kmm read over TCP from start to exit against three mbpoll calls of the same reads
#   5. 64 kmm updates side by side against one alone, by the wire and with --paced, and by the wire
#      against controllers that answer 5 ms late (as writing a block to flash takes time)
#
# usage: bench/kmm-pacing-bench.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR  with kmm, controller-sim and latency_relay built (default build)
#   OUT_DIR    logs and images (default /tmp/kmm-pacing-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=${2:-/tmp/kmm-pacing-bench}
kmm="$build/src/cli/kmm"
sim="$build/tools/controller-sim/controller-sim"
relay="$build/bench/latency_relay"
py=(/usr/bin/python3 "$PWD/bench/pymodbus-update.py")
for program in "$kmm" "$sim" "$relay"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target kmm controller-sim latency_relay" >&2; exit 2; }
done
command -v mbpoll >/dev/null || { echo "missing mbpoll (scripts/install-deps.sh test)" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out"

# shellcheck source=bench/bench-lib.sh
source "$PWD/bench/bench-lib.sh"

echo "uptime before: $(uptime)"
head -c 65536 /dev/urandom >"$out/fw64.bin"
head -c 16384 /dev/urandom >"$out/fw16.bin"
head -c 4096 /dev/urandom >"$out/fw4.bin"

# 1. 64 KiB over TCP.
start_sim tcp-kmm --tcp 0 --image-out "$out/tcp-kmm.bin"
start_sim tcp-py --tcp 0 --image-out "$out/tcp-py.bin"
kmm_tcp=$(timed_ms "$kmm" --tcp "127.0.0.1:$(cat "$out/tcp-kmm.port")" update "$out/fw64.bin")
py_tcp=$(timed_ms "${py[@]}" --tcp "127.0.0.1:$(cat "$out/tcp-py.port")" update "$out/fw64.bin")
cmp -s "$out/fw64.bin" "$out/tcp-kmm.bin" && kmm_same=yes || kmm_same=NO
cmp -s "$out/fw64.bin" "$out/tcp-py.bin" && py_same=yes || py_same=NO
echo "tcp64_kmm_ms = $kmm_tcp (image identical: $kmm_same)"
echo "tcp64_pymodbus_ms = $py_tcp (image identical: $py_same)"
echo "tcp64_ratio = $(ratio "$kmm_tcp" "$py_tcp")"
check "64 KiB over TCP kmm <= 2 x pymodbus" "$(ratio "$kmm_tcp" "$py_tcp")" 2

# 2. 16 KiB over RTU on a pty at 115200 baud.
pty_pair rtu-kmm
pty_pair rtu-py
start_sim rtu-kmm --rtu "$out/rtu-kmm.b" --baud 115200 --image-out "$out/rtu-kmm.bin"
start_sim rtu-py --rtu "$out/rtu-py.b" --baud 115200 --image-out "$out/rtu-py.bin"
kmm_rtu=$(timed_ms "$kmm" --port "$out/rtu-kmm.a" --baud 115200 update "$out/fw16.bin")
py_rtu=$(timed_ms "${py[@]}" --port "$out/rtu-py.a" --baud 115200 update "$out/fw16.bin")
cmp -s "$out/fw16.bin" "$out/rtu-kmm.bin" && kmm_same=yes || kmm_same=NO
echo "rtu16_kmm_ms_per_block = $(awk -v t="$kmm_rtu" 'BEGIN { printf "%.2f", t / 256 }') (image identical: $kmm_same)"
echo "rtu16_pymodbus_ms_per_block = $(awk -v t="$py_rtu" 'BEGIN { printf "%.2f", t / 256 }')"
check "16 KiB over RTU kmm <= pymodbus per block" "$kmm_rtu" "$py_rtu"

# 3. Through the latency relay: line time at 115200 baud, chip latency 1 ms.
pty_pair host
pty_pair line
"$relay" "$out/host.b" "$out/line.a" --baud 115200 --latency-ms 1 >"$out/relay.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q relaying "$out/relay.out" && break; sleep 0.05; done
start_sim relay --rtu "$out/line.b" --baud 115200 --image-out "$out/relay.bin"
relay4=$(timed_ms "$kmm" --port "$out/host.a" --baud 115200 update "$out/fw4.bin")
relay16=$(timed_ms "$kmm" --port "$out/host.a" --baud 115200 update "$out/fw16.bin")
cmp -s "$out/fw16.bin" "$out/relay.bin" && relay_same=yes || relay_same=NO
py4=$(timed_ms "${py[@]}" --port "$out/host.a" --baud 115200 update "$out/fw4.bin")
py16=$(timed_ms "${py[@]}" --port "$out/host.a" --baud 115200 update "$out/fw16.bin")
# A block: request of 73 bytes and echo of 8, 10 bits each, and two gaps: of 3.5 characters, or of
# the 1.75 ms the standard fixes above 19200 baud (the simulator waits that long, in whole ms).
wire=$(awk 'BEGIN { printf "%.3f", (73 + 8 + 7) * 10 / 115200 * 1000 }')
wire_std=$(awk 'BEGIN { printf "%.3f", (73 + 8) * 10 / 115200 * 1000 + 2 * 1.75 }')
per_block=$(awk -v a="$relay4" -v b="$relay16" 'BEGIN { printf "%.3f", (b - a) / 192 }')
py_block=$(awk -v a="$py4" -v b="$py16" 'BEGIN { printf "%.3f", (b - a) / 192 }')
echo "relay_kmm_ms_per_block = $per_block (4 KiB $relay4 ms, 16 KiB $relay16 ms; image identical: $relay_same)"
echo "relay_pymodbus_ms_per_block = $py_block (4 KiB $py4 ms, 16 KiB $py16 ms)"
echo "relay_wire_ms_per_block = $wire with 3.5-character gaps, $wire_std with 1.75 ms gaps"
echo "relay_ratio = $(ratio "$per_block" "$wire") (3.5 characters), $(ratio "$per_block" "$wire_std") (1.75 ms)"
check "through the relay <= 1.25 x the wire's time (3.5-character gaps)" "$(ratio "$per_block" "$wire")" 1.25
check "through the relay <= 1.25 x the wire's time (1.75 ms gaps)" "$(ratio "$per_block" "$wire_std")" 1.25

# 4. kmm read against three mbpoll calls, 20 rounds each, medians.
start_sim read --tcp 0
port=$(cat "$out/read.port")
reads=()
polls=()
for _ in $(seq 20); do
  reads+=("$(timed_ms "$kmm" --tcp "127.0.0.1:$port" read)")
  t0=$(now_ms)
  for block in "1 12" "25 43" "117 15"; do
    set -- $block
    mbpoll -m tcp -p "$port" -a 2 -0 -r "$1" -c "$2" -1 -q 127.0.0.1 >/dev/null
  done
  polls+=($(($(now_ms) - t0)))
done
read_ms=$(printf '%s\n' "${reads[@]}" | sort -n | sed -n 10p)
poll_ms=$(printf '%s\n' "${polls[@]}" | sort -n | sed -n 10p)
echo "read_kmm_ms_median = $read_ms"
echo "read_three_mbpoll_ms_median = $poll_ms"
check "kmm read <= 0.5 x three mbpoll calls" "$(ratio "$read_ms" "$poll_ms")" 0.5

# 5. 64 updates of 16 KiB side by side against one alone, by the wire and with --paced.
depot() { # label, simulator options (one word, split on blanks), extra kmm options...
  local label=$1 simopts
  read -r -a simopts <<<"$2"
  shift 2
  start_sim "$label-alone" --tcp 0 --image-out "$out/$label-alone.bin" "${simopts[@]}"
  local alone
  alone=$(timed_ms "$kmm" --tcp "127.0.0.1:$(cat "$out/$label-alone.port")" "$@" update "$out/fw16.bin")
  local hosts=() i
  for i in $(seq 64); do
    start_sim "$label$i" --tcp 0 --image-out "$out/$label$i.bin" "${simopts[@]}"
    hosts+=("127.0.0.1:$(cat "$out/$label$i.port")")
  done
  local t0 all same=0
  t0=$(now_ms)
  printf '%s\n' "${hosts[@]}" | xargs -P 64 -I{} "$kmm" --tcp {} "$@" update "$out/fw16.bin" >/dev/null 2>&1 || true
  all=$(($(now_ms) - t0))
  for i in $(seq 64); do cmp -s "$out/fw16.bin" "$out/$label$i.bin" && same=$((same + 1)); done
  echo "depot_${label}_alone_ms = $alone"
  echo "depot_${label}_64_ms = $all (identical $same/64)"
  last_ratio=$(ratio "$all" "$alone")
  echo "depot_${label}_ratio = $last_ratio"
  echo "depot_${label}_controllers_per_s = $(awk -v t="$all" 'BEGIN { printf "%.1f", 64000 / t }')"
  for i in $(seq 65); do kill "${pids[-1]}" 2>/dev/null || true; unset 'pids[-1]'; done
}
last_ratio=0
depot wire ""
check "64 by the wire side by side <= 1.15 x one" "$last_ratio" 1.15
depot paced "" --paced
check "64 with --paced side by side <= 1.15 x one" "$last_ratio" 1.15
# Controllers that take their time: each answer 5 ms late, about what writing a block to flash costs.
depot flash "--delay-ms 5"
check "64 by the wire against controllers answering in 5 ms side by side <= 1.15 x one" "$last_ratio" 1.15

echo "uptime after: $(uptime)"
