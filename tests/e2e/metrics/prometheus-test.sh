#!/usr/bin/env bash
# kmm serve --metrics scraped by a real Prometheus (Debian's 2.42) over a simulated RTU bus with
# controllers 3 and 17 and no controller at 9: the charging current Prometheus holds is the
# simulator's, follows another client's write, and once the controllers fall silent their time-out
# counters rise while their values stay with a growing age; promtool checks a scrape. Nothing but the
# client's write reaches a controller. Everything listens on 127.0.0.1.
#   prometheus-test.sh [BUILD_DIR]     (default build)   KEEP=DIR keeps Prometheus running for a screenshot
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=$(realpath "${1:-build}")
kmm=$build/src/cli/kmm
sim=$build/tools/controller-sim/controller-sim
for tool in prometheus promtool socat mbpoll curl jq "$kmm" "$sim"; do
  command -v "$tool" >/dev/null || { echo "prometheus-test: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "prometheus-test: FAILED: $*" >&2
  for log in "$work"/*.log; do echo "--- $log" >&2; tail -n 20 "$log" >&2; done
  exit 1
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# until SECONDS_LIMIT WHAT COMMAND...: runs COMMAND every 0.2 s until it succeeds or the limit passes.
until_true() {
  local limit=$1 what=$2 end
  shift 2
  end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "$what (waited $limit s)"
    sleep 0.2
  done
}
query() { # the first sample's value of a PromQL query, empty for none
  curl -sf --get --data-urlencode "query=$1" "http://127.0.0.1:$prom_port/api/v1/query" |
    jq -r '.data.result[0].value[1] // empty'
}
equals() { [ "$(query "$1")" = "$2" ]; }
above() { local v; v=$(query "$1"); [ -n "$v" ] && awk -v v="$v" -v m="$2" 'BEGIN { exit !(v > m) }'; }

listen_port=$(free_port)
metrics_port=$(free_port)
prom_port=$(free_port)

socat pty,raw,echo=0,link="$work/sim" pty,raw,echo=0,link="$work/master" 2>"$work/socat.log" &
pids+=($!)
until_true 5 "socat's pseudo-terminals" test -e "$work/sim" -a -e "$work/master"
"$sim" --rtu "$work/sim" --baud 19200 --slave 3 --slave 17 --log "$work/sim-traffic.txt" >"$work/sim.log" 2>&1 &
sim_pid=$!
pids+=("$sim_pid")
until_true 5 "the simulator's start" grep -q "listening on" "$work/sim.log"

"$kmm" serve --port "$work/master" --baud 19200 --parity 8N1 --listen "127.0.0.1:$listen_port" \
  --metrics "127.0.0.1:$metrics_port" --poll 3,9,17 --poll-interval 1 >"$work/serve.log" 2>&1 &
pids+=($!)
until_true 10 "kmm serve's metrics" curl -sf -o /dev/null "http://127.0.0.1:$metrics_port/metrics"

cat >"$work/prometheus.yml" <<YML
global:
  scrape_interval: 1s
  evaluation_interval: 1s
rule_files:
  - $PWD/packaging/prometheus/korvante-rules.yml
scrape_configs:
  - job_name: site
    static_configs:
      - targets: ['127.0.0.1:$metrics_port']
YML
prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/data" \
  --web.listen-address="127.0.0.1:$prom_port" >"$work/prometheus.log" 2>&1 &
pids+=($!)
until_true 30 "Prometheus' start" curl -sf -o /dev/null "http://127.0.0.1:$prom_port/-/ready"
until_true 30 "two successful scrapes" above 'sum(count_over_time(up{job="site"}[1m]))' 1
equals 'min(up{job="site"})' 1 || fail "a scrape failed"

# The charging current of controller 3 as the simulator has it, read through the gateway.
sim_value=$(mbpoll -m tcp -p "$listen_port" -a 3 -t 4 -r 93 -0 -1 -c 1 127.0.0.1 | awk '/^\[93\]:/ { print $2 }')
[ "$sim_value" = 16000 ] || fail "mbpoll read $sim_value, not the simulator's 16000"
until_true 30 "controller 3's charging current in Prometheus" \
  equals 'kmm_controller_modbus_current_amperes{unit="3"} * 1000' "$sim_value"
echo "controller 3's charging current in Prometheus: $sim_value mA"

mbpoll -m tcp -p "$listen_port" -a 3 -t 4 -r 93 -0 -1 127.0.0.1 8000 >"$work/mbpoll.log"
until_true 30 "the write of 8000 mA in Prometheus" equals 'kmm_controller_modbus_current_amperes{unit="3"}' 8
echo "after another client's write: 8000 mA"

# Unit 9 never answers: its time-outs rise, and it has no values, not zeros.
until_true 30 "unit 9's time-outs" above 'kmm_bus_timeouts_total{unit="9"}' 0
first=$(query 'kmm_bus_timeouts_total{unit="9"}')
until_true 30 "unit 9's time-outs rising" above 'kmm_bus_timeouts_total{unit="9"}' "$first"
[ -z "$(query 'kmm_controller_modbus_current_amperes{unit="9"}')" ] || fail "unit 9 has a value"

# promtool on a scrape; then the controllers fall silent.
curl -sf "http://127.0.0.1:$metrics_port/metrics" >"$work/scrape.txt"
promtool check metrics <"$work/scrape.txt" || fail "promtool check metrics"
writes=$(awk -v rtu=1 -f tests/support/sim-writes.awk "$work/sim-traffic.txt")
[ "$writes" = 1 ] || fail "$writes writes reached the controllers, not the client's one"

if [ -n "${KEEP:-}" ]; then
  echo "$prom_port" >"$KEEP"
  echo "prometheus-test: Prometheus stays on 127.0.0.1:$prom_port until $KEEP is removed"
  while [ -e "$KEEP" ]; do sleep 1; done
fi

kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
timeouts=$(query 'kmm_bus_timeouts_total{unit="3"}')
until_true 30 "unit 3's time-outs rising after the simulator stopped" above 'kmm_bus_timeouts_total{unit="3"}' "${timeouts:-0}"
age=$(query 'kmm_controller_value_age_seconds{unit="3",value="modbus_current"}')
until_true 30 "the age of unit 3's value growing" above 'kmm_controller_value_age_seconds{unit="3",value="modbus_current"}' "$(awk -v a="$age" 'BEGIN { print a + 2 }')"
equals 'kmm_controller_modbus_current_amperes{unit="3"}' 8 || fail "unit 3 lost its last value"
echo "prometheus-test: passed"
