#!/usr/bin/env bash
# RTU frames over TCP (a serial device server), against the controller simulator:
#   1. a 64 KiB update by kmm over `controller-sim --rtu-tcp`: time per block against the same
#      update over a socat pseudo-terminal (the simulator on the other end, 115200 baud)
#   2. the same update by a pymodbus script with its RTU framer over TCP
#   3. the same update through socat standing in for a device server in front of the pty
# The listening figures come from bench/listen-bench.sh SECONDS --rtu-tcp.
#
# usage: bench/rtu-tcp-bench.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=${2:-/tmp/rtu-tcp-bench}
kmm="$build/src/cli/kmm"
sim="$build/tools/controller-sim/controller-sim"
py=(/usr/bin/python3 "$PWD/bench/pymodbus-update.py")
for program in "$kmm" "$sim"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target kmm controller-sim" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out"
# shellcheck source=bench/bench-lib.sh
source "$PWD/bench/bench-lib.sh"
per_block() { awk -v t="$1" 'BEGIN { printf "%.3f", t / 1024 }'; }
same() { cmp -s "$out/fw64.bin" "$1" && echo yes || echo NO; }

echo "uptime before: $(uptime)"
head -c 65536 /dev/urandom >"$out/fw64.bin"

start_sim server --rtu-tcp 0 --baud 115200 --image-out "$out/server.bin"
start_sim server-py --rtu-tcp 0 --baud 115200 --image-out "$out/server-py.bin"
pty_pair line
start_sim line --rtu "$out/line.b" --baud 115200 --image-out "$out/line.bin"
pty_pair conv
start_sim conv --rtu "$out/conv.b" --baud 115200 --image-out "$out/conv.bin"
socat -t 0.01 "TCP-LISTEN:0,bind=127.0.0.1,reuseaddr,fork,max-children=1" "FILE:$out/conv.a,raw,echo=0" \
  2>/dev/null &
pids+=($!)
conv_port=""
for _ in $(seq 100); do
  conv_port=$(ss -ltnp 2>/dev/null | awk -v p="$!" '$0 ~ "pid=" p "," { n = split($4, a, ":"); print a[n] }' | head -1)
  [[ -n $conv_port ]] && break
  sleep 0.02
done

tcp_ms=$(timed_ms "$kmm" --rtu-tcp "127.0.0.1:$(cat "$out/server.port")" update "$out/fw64.bin")
pty_ms=$(timed_ms "$kmm" --port "$out/line.a" --baud 115200 update "$out/fw64.bin")
py_ms=$(timed_ms "${py[@]}" --rtu-tcp "127.0.0.1:$(cat "$out/server-py.port")" update "$out/fw64.bin")
echo "kmm_rtu_tcp_ms_per_block = $(per_block "$tcp_ms") (image identical: $(same "$out/server.bin"))"
echo "kmm_pty_ms_per_block = $(per_block "$pty_ms") (image identical: $(same "$out/line.bin"))"
echo "pymodbus_rtu_tcp_ms_per_block = $(per_block "$py_ms") (image identical: $(same "$out/server-py.bin"))"
if [[ -n $conv_port ]]; then
  conv_ms=$(timed_ms "$kmm" --rtu-tcp "127.0.0.1:$conv_port" update "$out/fw64.bin")
  echo "kmm_through_socat_device_server_ms_per_block = $(per_block "$conv_ms") (image identical: $(same "$out/conv.bin"))"
fi
check "RTU over TCP <= 1.10 x the same update over a pty, per block" "$(ratio "$tcp_ms" "$pty_ms")" 1.10
check "kmm <= 0.5 x pymodbus with its RTU framer over TCP" "$(ratio "$tcp_ms" "$py_ms")" 0.5
echo "uptime after: $(uptime)"
