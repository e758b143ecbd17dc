#!/usr/bin/env bash
# kmm serve --metrics over a simulated RTU bus (socat pseudo-terminals) of 32 controllers that the
# gateway polls itself every second:
#   1. one scrape: time (median and largest of 50), size, and the gateway's RSS afterwards
#      (targets: 10 ms, 200 KiB, 24 MiB)
#   2. answers per second on the bus for SECONDS while a Modbus TCP client reads controller 1's status
#      back to back besides the poll, with the metrics scraped every second, then for SECONDS without
#      --metrics, in one run (target: the same within noise, 3 %)
#   3. with FLEET_SECONDS > 0: 20 gateways over buses of their own (4 controllers each, polled every
#      10 s), first FLEET_SECONDS unscraped, then FLEET_SECONDS scraped by one Prometheus every 5 s: no
#      missed scrape, and each gateway's added CPU for the scrapes (targets: 0 missed, 1 % of a core)
#
# usage: bench/metrics-bench.sh [BUILD_DIR] [OUT_DIR] [SECONDS] [FLEET_SECONDS]   (the full run: 30 300)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=${2:-/tmp/metrics-bench}
seconds=${3:-30}
fleet_seconds=${4:-0}
kmm="$build/src/cli/kmm"
sim="$build/tools/controller-sim/controller-sim"
for program in "$kmm" "$sim"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target kmm controller-sim" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out"
# shellcheck source=bench/bench-lib.sh
source "$PWD/bench/bench-lib.sh"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
slaves=()
for unit in $(seq 1 32); do slaves+=(--slave "$unit"); done

# gateway NAME [--metrics ADDR]: kmm serve polling all 32 over its own pty pair; pid in $gateway_pid.
gateway() {
  local name=$1
  shift
  pty_pair "$name"
  start_sim "$name-sim" --rtu "$out/$name.b" --baud 9600 "${slaves[@]}"
  listen_port=$(free_port)
  "$kmm" serve --port "$out/$name.a" --baud 9600 --parity 8N1 --listen "127.0.0.1:$listen_port" \
    --poll 1-32 --poll-interval 1 "$@" >"$out/$name.serve.log" 2>&1 &
  gateway_pid=$!
  pids+=("$gateway_pid")
}
answers() { grep -c ' TX ' "$out/$1-sim.log" || true; }
# load PORT SECONDS: reads controller 1's status block through the gateway, one request after the other.
load() {
  python3 - "$@" <<'PY'
import socket, struct, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
end = time.monotonic() + float(sys.argv[2])
transaction = 0
while time.monotonic() < end:
    transaction = (transaction + 1) & 0xFFFF
    s.sendall(struct.pack(">HHHBBHH", transaction, 0, 6, 1, 3, 25, 43))
    head = b""
    while len(head) < 6:
        head += s.recv(6 - len(head))
    left = struct.unpack(">H", head[4:6])[0]
    while left > 0:
        left -= len(s.recv(left))
PY
}

echo "uptime before: $(uptime)"
metrics_port=$(free_port)
gateway on --metrics "127.0.0.1:$metrics_port"
url="http://127.0.0.1:$metrics_port/metrics"
for _ in $(seq 600); do
  [ "$(curl -sf "$url" | grep -c '^kmm_controller_info{')" = 32 ] && break
  sleep 0.1
done
[ "$(curl -sf "$url" | grep -c '^kmm_controller_info{')" = 32 ] || { echo "not all 32 controllers seen" >&2; exit 1; }

for _ in $(seq 50); do curl -sf -o /dev/null -w '%{time_total}\n' "$url"; done | sort -n >"$out/scrape-times.txt"
median_ms=$(awk '{ t[NR] = $1 } END { printf "%.2f", t[int((NR + 1) / 2)] * 1000 }' "$out/scrape-times.txt")
max_ms=$(awk 'END { printf "%.2f", $1 * 1000 }' "$out/scrape-times.txt")
curl -sf "$url" >"$out/scrape.txt"
size_kib=$(awk -v b="$(wc -c <"$out/scrape.txt")" 'BEGIN { printf "%.1f", b / 1024 }')
rss_mib=$(awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$gateway_pid/status")
echo "one scrape of 32 controllers: median $median_ms ms, largest $max_ms ms, $size_kib KiB, $(wc -l <"$out/scrape.txt") lines"
echo "gateway RSS: $rss_mib MiB"
check "scrape time <= 10 ms (median)" "$median_ms" 10
check "scrape size <= 200 KiB" "$size_kib" 200
check "RSS <= 24 MiB" "$rss_mib" 24

# Answers per second: scraped every second, then a gateway without metrics.
before=$(answers on)
load "$listen_port" "$seconds" &
load_pid=$!
while kill -0 "$load_pid" 2>/dev/null; do curl -sf -o /dev/null "$url"; sleep 1; done
with=$(ratio "$(($(answers on) - before))" "$seconds")
kill "$gateway_pid"
gateway off
for _ in $(seq 100); do grep -q "Gateway bereit" "$out/off.serve.log" && break; sleep 0.1; done
before=$(answers off)
load "$listen_port" "$seconds"
without=$(ratio "$(($(answers off) - before))" "$seconds")
echo "answers per second: $with with --metrics scraped every second, $without without"
change=$(awk -v a="$with" -v b="$without" 'BEGIN { d = (a - b) / b * 100; printf "%.1f", d < 0 ? -d : d }')
check "answers per second unchanged (difference $change % <= 3 %)" "$change" 3
kill "$gateway_pid"

# cpu_ticks PID: user and system time so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
if [ "$fleet_seconds" -gt 0 ]; then
  fleet_pids=()
  targets=""
  for k in $(seq 1 20); do
    pty_pair "fleet$k"
    start_sim "fleet$k-sim" --rtu "$out/fleet$k.b" --baud 9600 --slave 1 --slave 2 --slave 3 --slave 4
    port=$(free_port)
    "$kmm" serve --port "$out/fleet$k.a" --baud 9600 --parity 8N1 --listen "127.0.0.1:$(free_port)" \
      --metrics "127.0.0.1:$port" --poll 1-4 --poll-interval 10 >"$out/fleet$k.serve.log" 2>&1 &
    fleet_pids+=($!)
    pids+=($!)
    targets+="${targets:+, }'127.0.0.1:$port'"
  done
  sleep 5
  declare -A idle scraped
  for pid in "${fleet_pids[@]}"; do idle[$pid]=$(cpu_ticks "$pid"); done
  sleep "$fleet_seconds"
  for pid in "${fleet_pids[@]}"; do idle[$pid]=$(($(cpu_ticks "$pid") - idle[$pid])); done
  prom_port=$(free_port)
  printf 'global:\n  scrape_interval: 5s\nscrape_configs:\n  - job_name: fleet\n    static_configs:\n      - targets: [%s]\n' \
    "$targets" >"$out/prometheus.yml"
  prometheus --config.file="$out/prometheus.yml" --storage.tsdb.path="$out/tsdb" \
    --web.listen-address="127.0.0.1:$prom_port" >"$out/prometheus.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do curl -sf -o /dev/null "http://127.0.0.1:$prom_port/-/ready" && break; sleep 0.2; done
  for pid in "${fleet_pids[@]}"; do scraped[$pid]=$(cpu_ticks "$pid"); done
  sleep "$fleet_seconds"
  for pid in "${fleet_pids[@]}"; do scraped[$pid]=$(($(cpu_ticks "$pid") - scraped[$pid])); done
  query() { curl -sf --get --data-urlencode "query=$1" "http://127.0.0.1:$prom_port/api/v1/query" | jq -r '.data.result[0].value[1] // "none"'; }
  window="${fleet_seconds}s"
  expected=$((fleet_seconds / 5))
  fewest=$(query "min(count_over_time(up{job=\"fleet\"}[$window]))")
  failed=$(query "sum(count_over_time(up{job=\"fleet\"}[$window]) - sum_over_time(up{job=\"fleet\"}[$window]))")
  hz=$(getconf CLK_TCK)
  added=$(for pid in "${fleet_pids[@]}"; do echo "$(( scraped[$pid] - idle[$pid] ))"; done |
    awk -v hz="$hz" -v s="$fleet_seconds" '{ p = $1 / hz / s * 100; sum += p; if (NR == 1 || p > max) max = p }
      END { printf "%.2f %.2f", sum / NR, max }')
  echo "fleet of 20 gateways, ${fleet_seconds} s each way: fewest scrapes of a target $fewest (about $expected due), failed scrapes $failed"
  echo "added CPU for scraping per gateway: mean ${added% *} %, largest ${added#* } % of a core"
  check "failed scrapes (0)" "$failed" 0
  check "fewest scrapes of a target >= $((expected - 1))" "$((expected - 1))" "${fewest%.*}"
  check "added CPU per gateway <= 1 % of a core (largest)" "${added#* }" 1
fi
echo "uptime after: $(uptime)"
