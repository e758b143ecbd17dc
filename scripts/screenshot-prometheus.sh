#!/usr/bin/env bash
# docs/prometheus-graph.png: Prometheus' graph page with the charging current of the simulated
# controllers, from a run of the Prometheus end-to-end test (kept running for the picture), taken by
# headless Chromium (Debian chromium).
#   scripts/screenshot-prometheus.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v chromium >/dev/null || { echo "screenshot-prometheus: chromium is missing (apt-get install chromium)" >&2; exit 1; }
keep=$(mktemp -u)
KEEP=$keep bash tests/e2e/metrics/prometheus-test.sh "$build" &
test_pid=$!
trap 'rm -f "$keep"; wait "$test_pid" || true' EXIT
for _ in $(seq 600); do
  [ -s "$keep" ] && break
  kill -0 "$test_pid" 2>/dev/null || { echo "screenshot-prometheus: the test ended early" >&2; exit 1; }
  sleep 0.2
done
port=$(cat "$keep")
# A minute of history, then the graph of every controller's Modbus charging current over it.
sleep 20
expr='kmm_controller_modbus_current_amperes'
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1280,800 \
  --virtual-time-budget=15000 --screenshot="$PWD/docs/prometheus-graph.png" \
  "http://127.0.0.1:$port/graph?g0.expr=$expr&g0.tab=0&g0.range_input=30s" 2>/dev/null
rm -f "$keep"
wait "$test_pid"
trap - EXIT
echo "docs/prometheus-graph.png written"
