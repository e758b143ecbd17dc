#!/usr/bin/env bash
# kmm listen on a busy simulated bus: a generator writes back-to-back valid frames (requests and
# answers of functions 3, 6 and 16, exceptions) at about 11.5 kB/s, the rate of a 115200 baud line
# that is never quiet, in random chunks of 1 to 4096 bytes. Reports frames written and found, the
# listener's CPU share and its peak memory. With --rtu-tcp kmm listens through the bus's serial
# device server (rs485-bus --tcp) instead of on a port of the bus, and the bytes it sent are counted.
# Usage: bench/listen-bench.sh [SECONDS] [--rtu-tcp] (default 60 s, on a port).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
via="${2:-}"
dir="$(mktemp -d)"
trap 'kill $bus 2>/dev/null || true; [ -n "${KEEP:-}" ] && cp "$dir/frames.json" "$KEEP"; rm -rf "$dir"' EXIT
build/tools/controller-sim/rs485-bus --tcp 0 "$dir/feed" "$dir/listen" > "$dir/bus.out" &
bus=$!
for _ in $(seq 50); do grep -q "bus ready" "$dir/bus.out" 2>/dev/null && break; sleep 0.1; done
source=(--port "$dir/listen" --baud 115200)
if [ "$via" = --rtu-tcp ]; then
  source=(--rtu-tcp "$(grep -o '127.0.0.1:[0-9]*' "$dir/bus.out" | head -1)" --baud 115200)
fi
/usr/bin/time -f "%U %S %M" -o "$dir/time" build/src/cli/kmm "${source[@]}" listen \
  --seconds "$((seconds + 2))" --json > "$dir/frames.json" 2> "$dir/kmm.err" &
kmm=$!
sleep 1
python3 - "$dir/feed" "$seconds" > "$dir/written" <<'PY'
import os, random, sys, time
def crc(b):
    c = 0xFFFF
    for x in b:
        c ^= x
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
    return bytes(b) + bytes([c & 0xFF, c >> 8])
random.seed(25)
frames = []
for slave in range(2, 12):
    for start, qty in [(1, 12), (25, 24), (93, 1), (85, 2), (9, 3)]:
        frames.append(crc([slave, 3, 0, start, 0, qty]))
        frames.append(crc([slave, 3, 2 * qty] + [random.randrange(256) for _ in range(2 * qty)]))
    frames.append(crc([slave, 6, 0, 93, 0x3E, 0x80])); frames.append(crc([slave, 6, 0, 93, 0x3E, 0x80]))
    frames.append(crc([slave, 16, 0, 85, 0, 2, 4, 0, 1, 0, 0])); frames.append(crc([slave, 16, 0, 85, 0, 2]))
    frames.append(crc([slave, 6, 0, 95, 0, 1])); frames.append(crc([slave, 0x86, 1]))
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NOCTTY)
rate, end, count, sent = 11520.0, time.monotonic() + float(sys.argv[2]), 0, 0
start = time.monotonic()
pending = b""
while time.monotonic() < end:
    while len(pending) < 4096:
        pending += frames[count % len(frames)]; count += 1
    n = random.randint(1, 4096)
    due = start + (sent + n) / rate
    delay = due - time.monotonic()
    if delay > 0:
        time.sleep(delay)
    os.write(fd, pending[:n]); sent += n; pending = pending[n:]
# the frames begun but not finished are not counted
whole, total = 0, 0
for i in range(count):
    total += len(frames[i % len(frames)])
    if total > sent: break
    whole += 1
print(whole, sent)
PY
wait $kmm
read -r frames_written bytes_written < "$dir/written"
found=$(grep -c '"type":"request"\|"type":"answer"' "$dir/frames.json" || true)
read -r user sys rss < "$dir/time"
echo "written: $frames_written frames, $bytes_written bytes in ${seconds} s"
echo "found:   $found frames ($(grep -c '"crc_error"' "$dir/frames.json" || true) CRC errors, $(grep -o '"skipped","bytes":[0-9]*' "$dir/frames.json" | awk -F: '{s+=$NF} END {print s+0}') bytes skipped)"
python3 -c "print('kmm listen CPU: %.2f %% of one core, peak memory %d kB' % (100.0 * ($user + $sys) / ($seconds + 2), $rss))"
tail -1 "$dir/kmm.err"
kill -TERM $bus
wait $bus || true
echo "bytes put onto the bus by the listener: $(awk -v p="$dir/listen" '$1 == p || $1 ~ /^tcp:/ {s += $2} END {print s+0}' "$dir/bus.out")"
