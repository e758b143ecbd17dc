#!/usr/bin/env bash
# Installs what is missing, builds, and starts two simulated controllers in the background:
# slave 2 over Modbus TCP on 127.0.0.1 port 8899, and slave 3 over Modbus RTU on one end of a
# socat pseudo-terminal pair. Then starts the program with the TCP tab preset to the first
# and the other end of the pair in its adapter list. Everything stops when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DKMM_TESTS=OFF -DKMM_BENCH=OFF
# Run as root on a machine without a graphical session there is nowhere to show the window.
if [ "$(id -u)" -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Built. The window needs a graphical session: run 'bash scripts/run.sh' as the desktop user" >&2
  echo "(it asks sudo only to install packages), or set DISPLAY to a running X server." >&2
  exit 1
fi
window=build/src/window/KorvanteModbusMaster
simulator=build/tools/controller-sim/controller-sim
scratch="$(mktemp -d)"
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap stop_all EXIT

# Waits up to 5 s for the simulator writing to $1 to say it listens; prints where.
wait_listening() {
  for _ in $(seq 50); do
    grep -q '^listening on' "$1" && break
    sleep 0.1
  done
  grep -m1 '^listening on' "$1" || { echo "The simulated controller did not start:" >&2; cat "$1" >&2; return 1; }
}

window_args=(--host 127.0.0.1 --tcp-port 8899)
if [ -x "$simulator" ]; then
  "$simulator" --tcp 8899 --slave 2 --version 4 >"$scratch/tcp.out" 2>&1 &
  pids+=($!)
  wait_listening "$scratch/tcp.out" | sed 's/^/Simulated controller (slave 2, Modbus TCP): /' || true

  socat "pty,raw,echo=0,link=$scratch/controller" "pty,raw,echo=0,link=$scratch/adapter" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 50); do [ -e "$scratch/controller" ] && [ -e "$scratch/adapter" ] && break; sleep 0.1; done
  "$simulator" --rtu "$scratch/controller" --slave 3 --version 4 >"$scratch/rtu.out" 2>&1 &
  pids+=($!)
  if wait_listening "$scratch/rtu.out" >/dev/null; then
    echo "Simulated controller (slave 3, Modbus RTU): adapter $scratch/adapter"
    window_args+=(--port "$scratch/adapter")
  fi
fi

"$window" "${window_args[@]}"
