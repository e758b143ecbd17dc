#!/usr/bin/env bash
# The window and kmm behind the simulator's model of a Modbus TCP->RTU gateway with its common
# defaults (a silent unit tried 4 times of 500 ms, then exception 0B; 100 ms pause between
# requests), beside the same work straight to the simulator:
#   1. a scan of 2..LAST with controllers at 3 and 17: kmm with its defaults (it follows late
#      answers), the window with "Wartezeit beim Scan" raised to 3000 ms, and the window's 1000 ms
#   2. a 16 KiB firmware update by kmm and by the window
# Every figure is wall time; the load is printed before and after.
#
# usage: bench/gateway-model-bench.sh [BUILD_DIR] [OUT_DIR] [LAST]   (LAST: last scanned address, default 99)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=${2:-/tmp/gateway-model-bench}
last=${3:-99}
kmm="$build/src/cli/kmm"
sim="$build/tools/controller-sim/controller-sim"
window="$build/bench/bench_gateway_window"
for program in "$kmm" "$sim" "$window"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target kmm controller-sim bench_gateway_window" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out"
# shellcheck source=bench/bench-lib.sh
source "$PWD/bench/bench-lib.sh"
gateway=(--gateway-tries 4 --gateway-wait-ms 500 --gateway-pause-ms 100)
seconds() { awk -v t="$1" 'BEGIN { printf "%.2f", t / 1000 }'; }
same() { cmp -s "$out/fw16.bin" "$1" && echo yes || echo NO; }

echo "uptime before: $(uptime)"
head -c 16384 /dev/urandom >"$out/fw16.bin"

start_sim scan-direct --tcp 0 --slave 3 --slave 17
start_sim scan-gateway --tcp 0 --slave 3 --slave 17 "${gateway[@]}"
start_sim update-direct --tcp 0 --image-out "$out/update-direct.bin"
start_sim update-gateway --tcp 0 --image-out "$out/update-gateway.bin" "${gateway[@]}"

for link in direct gateway; do
  ms=$(timed_ms "$kmm" --lang de --tcp "127.0.0.1:$(cat "$out/scan-$link.port")" scan --scan-last "$last")
  found=$(tr '\n' ' ' <"$out/last.out")
  late=$(sed -n 's/^\([0-9]*\) Antworten.*bis \([0-9]*\) ms nach.*auf \([0-9]*\) ms erh.*/\1, up to \2 ms, wait raised to \3 ms/p' \
    "$out/last.err")
  echo "kmm_scan_${link}_s = $(seconds "$ms") (2..$last, found: ${found% }; late answers: ${late:-none})"
done
for link in direct gateway; do
  ms=$(timed_ms "$kmm" --tcp "127.0.0.1:$(cat "$out/update-$link.port")" update "$out/fw16.bin")
  echo "kmm_update_16k_${link}_s = $(seconds "$ms") (image identical: $(same "$out/update-$link.bin"))"
done

window_scan() { "$window" scan --scan-last "$last" "$@" 2>/dev/null | grep '^window_scan_s' || true; }
echo "direct, window's wait:  $(window_scan --gateway 0 --scan-wait-ms 1000)"
echo "gateway, wait 3000 ms:  $(window_scan --gateway 1 --scan-wait-ms 3000)"
echo "gateway, window's wait: $(window_scan --gateway 1 --scan-wait-ms 1000)"
for link in 0 1; do
  echo "$("$window" update --gateway "$link" --kib 16 2>/dev/null | grep '^window_update_s' || true)"
done
echo "uptime after: $(uptime)"
