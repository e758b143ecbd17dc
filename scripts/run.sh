#!/usr/bin/env bash
# Installs what is missing, builds, starts a simulated controller in the background on
# 127.0.0.1 port 8899 (slave 2, standard, version 4) and then the program. The simulated
# controller stops when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
window=build/src/window/KorvanteModbusMaster
simulator=build/tools/controller-sim/controller-sim
sim_pid=""
sim_out="$(mktemp)"
stop_simulator() {
  if [ -n "$sim_pid" ]; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -f "$sim_out"
}
trap stop_simulator EXIT

if [ -x "$simulator" ]; then
  "$simulator" --tcp 8899 --slave 2 --version 4 >"$sim_out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do
    grep -q '^listening on' "$sim_out" && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q '^listening on' "$sim_out"; then
    echo "Simulated controller (slave 2): $(grep -m1 '^listening on' "$sim_out")"
  else
    echo "The simulated controller did not start:" >&2
    cat "$sim_out" >&2
    stop_simulator
    sim_pid=""
  fi
fi

"$window"
