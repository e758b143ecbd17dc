#!/usr/bin/env bash
# End-to-end under wine: kmm.exe and the window of the Windows build against the Linux controller
# simulator, over TCP on 127.0.0.1 and over RTU through a wine COM port (a symbolic link in the
# prefix's dosdevices to a socat pseudo-terminal), so that QSerialPort's Windows path runs for real.
#   windows-e2e.sh WINDOWS_BUILD_DIR CONTROLLER_SIM
set -uo pipefail
build=$(cd "${1:?Windows build folder}" && pwd)
sim=${2:?controller-sim}
run=$build/wine-run
kmm=$build/src/cli/kmm.exe
window_test=$build/tests/windows/test_window_com.exe
export WINEPREFIX=$build/wineprefix
scratch=$(mktemp -d)
pids=()
failures=0
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -f "$WINEPREFIX/dosdevices/com7"
  rm -rf "$scratch" "$WINEPREFIX/drive_c/Daten"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Starts the simulator over TCP; prints its port.
start_tcp_sim() {
  local log=$scratch/sim-tcp-$RANDOM.out
  "$sim" --tcp 0 --slave 2 "$@" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q '^listening on' "$log" && break; sleep 0.1; done
  grep -m1 '^listening on' "$log" | sed 's/.*://'
}

# A pty pair with the simulator (slave 4, 9600 baud) on one end and COM7 on the other; sets socat_pid.
start_com_sim() {
  rm -f "$scratch/adapter" "$scratch/controller"
  socat pty,raw,echo=0,link="$scratch/adapter" pty,raw,echo=0,link="$scratch/controller" 2>/dev/null &
  socat_pid=$!
  pids+=($socat_pid)
  for _ in $(seq 100); do [ -e "$scratch/adapter" ] && [ -e "$scratch/controller" ] && break; sleep 0.05; done
  "$sim" --rtu "$scratch/controller" --baud 9600 --parity N --slave 4 "$@" >"$scratch/sim-com.out" 2>&1 &
  pids+=($!)
  sleep 0.3
  ln -sfn "$(readlink -f "$scratch/adapter")" "$WINEPREFIX/dosdevices/com7"
}

# Runs kmm.exe; stdout, stderr and the exit code land in $scratch/out, err, code. A crash of the
# Windows process (wine's "Unhandled" exception report) fails the case whatever it printed.
kmm() {
  timeout 300 "$run" "$kmm" "$@" >"$scratch/out.crlf" 2>"$scratch/err.crlf"
  echo $? >"$scratch/code"
  # A Windows program ends its lines with CR LF.
  tr -d '\r' <"$scratch/out.crlf" >"$scratch/out"
  tr -d '\r' <"$scratch/err.crlf" >"$scratch/err"
  if grep -q "Unhandled" "$scratch/err"; then
    fail "kmm.exe $* crashed: $(grep -m1 Unhandled "$scratch/err")"
    return 1
  fi
}
code() { cat "$scratch/code"; }

"$run" wineboot --init >/dev/null 2>&1

# 1. TCP: read, and a backup and restore through a folder with spaces and umlauts.
port=$(start_tcp_sim)
kmm --tcp "127.0.0.1:$port" --unit 2 read
if [ "$(code)" = 0 ] && grep -q '^identification .* 42953 A7C9$' "$scratch/out"; then pass "tcp read"; else fail "tcp read: $(cat "$scratch/err")"; fi
folder='C:\Daten\Ladesäulen Nord\Firmware v2'
mkdir -p "$WINEPREFIX/drive_c/Daten/Ladesäulen Nord/Firmware v2"
kmm --tcp "127.0.0.1:$port" --unit 2 backup "$folder\\Einstellungen ä.json"
if [ "$(code)" = 0 ] && [ -s "$WINEPREFIX/drive_c/Daten/Ladesäulen Nord/Firmware v2/Einstellungen ä.json" ]; then
  pass "backup into a path with spaces and umlauts"
else
  fail "backup into a path with spaces and umlauts: $(cat "$scratch/err")"
fi
kmm --tcp "127.0.0.1:$port" --unit 2 restore "$folder\\Einstellungen ä.json"
if [ "$(code)" = 0 ]; then pass "restore from that path"; else fail "restore from that path: $(cat "$scratch/err")"; fi
head -c 4096 /dev/urandom >"$WINEPREFIX/drive_c/Daten/Ladesäulen Nord/Firmware v2/fw ä.bin"
received=$scratch/received-tcp.bin
port=$(start_tcp_sim --image-out "$received")
kmm --tcp "127.0.0.1:$port" --unit 2 update "$folder\\fw ä.bin"
if [ "$(code)" = 0 ] && cmp -s "$received" "$WINEPREFIX/drive_c/Daten/Ladesäulen Nord/Firmware v2/fw ä.bin"; then
  pass "tcp update from a path with spaces and umlauts"
else
  fail "tcp update from a path with spaces and umlauts: $(cat "$scratch/err")"
fi

# 1b. RTU frames over TCP, as to a serial device server: an update byte for byte.
received=$scratch/received-rtu-tcp.bin
log=$scratch/sim-rtu-tcp.out
"$sim" --rtu-tcp 0 --slave 2 --image-out "$received" >"$log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^listening on' "$log" && break; sleep 0.1; done
port=$(grep -m1 '^listening on' "$log" | sed 's/.*://')
kmm --rtu-tcp "127.0.0.1:$port" --unit 2 update "$folder\\fw ä.bin"
if [ "$(code)" = 0 ] && cmp -s "$received" "$WINEPREFIX/drive_c/Daten/Ladesäulen Nord/Firmware v2/fw ä.bin"; then
  pass "RTU over TCP update"
else
  fail "RTU over TCP update: $(cat "$scratch/err")"
fi

# 2. RTU on COM7: read, scan, update byte for byte.
start_com_sim --image-out "$scratch/received-com.bin"
kmm --port COM7 --baud 9600 --unit 4 read
if [ "$(code)" = 0 ] && grep -q '^identification .* 42953 A7C9$' "$scratch/out"; then pass "COM read"; else fail "COM read: $(cat "$scratch/err")"; fi
head -c 2048 /dev/urandom >"$scratch/fw.bin"
kmm --port COM7 --baud 9600 --unit 4 update "Z:$scratch/fw.bin"
if [ "$(code)" = 0 ] && cmp -s "$scratch/received-com.bin" "$scratch/fw.bin"; then pass "COM update"; else fail "COM update: $(cat "$scratch/err")"; fi

# 3. The window on COM7: scan, connect, then polling (a gtest program, told the port by environment).
if [ -x "$window_test" ] || [ -f "$window_test" ]; then
  if KMM_TEST_COM=COM7 KMM_TEST_SLAVE=4 QT_QPA_PLATFORM=offscreen timeout 300 "$run" "$window_test" >"$scratch/window.out" 2>&1 \
    && grep -q '\[  PASSED  \] 1 test' "$scratch/window.out" && ! grep -q "Unhandled" "$scratch/window.out"; then
    pass "window on COM7"
  else
    fail "window on COM7:"; cat "$scratch/window.out"
  fi
else
  fail "no $window_test"
fi

# 4. The adapter unplugged mid-update: a clear message, the bootloader hint, no crash.
# A pty runs at no baud rate of its own: the image is large enough to be mid-way after a second.
head -c 1000000 /dev/urandom >"$scratch/fw-big.bin"
start_com_sim
( sleep 1.5; kill "$socat_pid" 2>/dev/null ) &
kmm --port COM7 --baud 9600 --unit 4 update "Z:$scratch/fw-big.bin"
if [ "$(code)" != 0 ] && [ "$(code)" != 124 ] && grep -q "Bootloader" "$scratch/err"; then
  pass "COM vanishing mid-update (exit $(code)): $(tail -1 "$scratch/err")"
else
  fail "COM vanishing mid-update (exit $(code)): $(cat "$scratch/err")"
fi

if [ "$failures" -ne 0 ]; then
  echo "windows e2e: $failures failed"
  exit 1
fi
echo "windows e2e: all passed"
