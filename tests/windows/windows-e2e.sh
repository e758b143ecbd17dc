#!/usr/bin/env bash
# End-to-end under wine: kmm.exe and the window of the Windows build against the Linux controller
# simulator, over TCP on 127.0.0.1 and over RTU through a wine COM port (a symbolic link in the
# prefix's dosdevices to a socat pseudo-terminal), so that QSerialPort's Windows path runs for real.
# Every file goes into folders whose names lie outside the ANSI code page (C:\Daten\Jürgen Ø 北站).
# Wine's own diagnostics go to $KMM_WINE_LOG where it is set (scripts/windows-check.sh).
#   windows-e2e.sh WINDOWS_BUILD_DIR CONTROLLER_SIM
set -uo pipefail
build=$(cd "${1:?Windows build folder}" && pwd)
sim=${2:?controller-sim}
bus=$(dirname "$sim")/rs485-bus
linux_kmm=$(cd "$(dirname "$sim")/../.." && pwd)/src/cli/kmm
writes_awk=$(cd "$(dirname "$0")/../support" && pwd)/sim-writes.awk
run=$build/wine-run
kmm=$build/src/cli/kmm.exe
window_test=$build/tests/windows/test_window_com.exe
export WINEPREFIX=$build/wineprefix
scratch=$(mktemp -d)
pids=()
failures=0
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -f "$WINEPREFIX/dosdevices/com7"
  rm -rf "$scratch" "$WINEPREFIX/drive_c/Daten"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Waits until FILE has a line matching PATTERN (grep -E), at most SECONDS (default 60); false if not.
wait_line() {
  local tries=$(( ${3:-60} * 10 ))
  for _ in $(seq "$tries"); do grep -qE "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# The port of a simulator's "listening on 127.0.0.1:PORT" line in FILE, once it came.
listening_port() {
  wait_line "$1" '^listening on' || { echo "no simulator started: $(cat "$1")" >&2; return 1; }
  grep -m1 '^listening on' "$1" | sed 's/.*://'
}

# Starts the simulator over TCP and sets sim_port; started here, not in $(...), so that its PID
# reaches the cleanup.
start_tcp_sim() {
  local log=$scratch/sim-tcp-$RANDOM.out
  "$sim" --tcp 0 --slave 2 "$@" >"$log" 2>&1 &
  pids+=($!)
  sim_port=$(listening_port "$log")
}

# A pty pair with the simulator (slave 4, 9600 baud, traffic log sim-com.log) on one end and COM7
# on the other; sets socat_pid.
start_com_sim() {
  rm -f "$scratch/adapter" "$scratch/controller" "$scratch/sim-com.log"
  socat pty,raw,echo=0,link="$scratch/adapter" pty,raw,echo=0,link="$scratch/controller" 2>/dev/null &
  socat_pid=$!
  pids+=($socat_pid)
  for _ in $(seq 100); do [ -e "$scratch/adapter" ] && [ -e "$scratch/controller" ] && break; sleep 0.05; done
  "$sim" --rtu "$scratch/controller" --baud 9600 --parity N --slave 4 --log "$scratch/sim-com.log" "$@" \
    >"$scratch/sim-com.out" 2>&1 &
  pids+=($!)
  wait_line "$scratch/sim-com.out" '^listening on' || fail "the COM simulator did not start: $(cat "$scratch/sim-com.out")"
  ln -sfn "$(readlink -f "$scratch/adapter")" "$WINEPREFIX/dosdevices/com7"
}

# The program's own lines of a stderr file that wine wrote into as well; wine's go to the log.
split_wine_lines() {
  tr -d '\r' <"$1" | grep -E '^[0-9a-f]{4}:(err|warn|fixme|trace):' >>"${KMM_WINE_LOG:-/dev/null}"
  tr -d '\r' <"$1" | grep -vE '^[0-9a-f]{4}:(err|warn|fixme|trace):'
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

# The packets and the link type of a pcap file, "PACKETS LINKTYPE"; nothing for a damaged file.
pcap_summary() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
if len(data) < 24 or data[:4] != b"\xd4\xc3\xb2\xa1":
    sys.exit(0)
at, packets = 24, 0
while at + 16 <= len(data):
    length = struct.unpack_from("<I", data, at + 8)[0]
    at += 16 + length
    packets += 1
if at == len(data):
    print(packets, struct.unpack_from("<I", data, 20)[0])
PY
}

timeout 300 "$run" wineboot --init >/dev/null 2>&1

# 1. TCP: read, and a backup and restore through a folder with spaces and umlauts.
start_tcp_sim
kmm --tcp "127.0.0.1:$sim_port" --unit 2 read
if [ "$(code)" = 0 ] && grep -q '^identification .* 42953 A7C9$' "$scratch/out"; then pass "tcp read"; else fail "tcp read: $(cat "$scratch/err")"; fi
folder='C:\Daten\Ladesäulen Nord\Firmware v2'
mkdir -p "$WINEPREFIX/drive_c/Daten/Ladesäulen Nord/Firmware v2"
kmm --tcp "127.0.0.1:$sim_port" --unit 2 backup "$folder\\Einstellungen ä.json"
if [ "$(code)" = 0 ] && [ -s "$WINEPREFIX/drive_c/Daten/Ladesäulen Nord/Firmware v2/Einstellungen ä.json" ]; then
  pass "backup into a path with spaces and umlauts"
else
  fail "backup into a path with spaces and umlauts: $(cat "$scratch/err")"
fi
kmm --tcp "127.0.0.1:$sim_port" --unit 2 restore "$folder\\Einstellungen ä.json"
if [ "$(code)" = 0 ]; then pass "restore from that path"; else fail "restore from that path: $(cat "$scratch/err")"; fi
head -c 4096 /dev/urandom >"$WINEPREFIX/drive_c/Daten/Ladesäulen Nord/Firmware v2/fw ä.bin"
received=$scratch/received-tcp.bin
start_tcp_sim --image-out "$received"
kmm --tcp "127.0.0.1:$sim_port" --unit 2 update "$folder\\fw ä.bin"
if [ "$(code)" = 0 ] && cmp -s "$received" "$WINEPREFIX/drive_c/Daten/Ladesäulen Nord/Firmware v2/fw ä.bin"; then
  pass "tcp update from a path with spaces and umlauts"
else
  fail "tcp update from a path with spaces and umlauts: $(cat "$scratch/err")"
fi

# 1a. Files of kmm in a folder outside the ANSI code page: watch --out, then set --record adding
# its write to that recording and to a new one, each read for what it holds.
unicode='C:\Daten\Jürgen Ø 北站'
unicode_dir="$WINEPREFIX/drive_c/Daten/Jürgen Ø 北站"
mkdir -p "$unicode_dir"
start_tcp_sim
kmm --tcp "127.0.0.1:$sim_port" --unit 2 watch modbus_current --csv --seconds 2 --out "$unicode\\watch Ø.csv"
if [ "$(code)" = 0 ] && head -1 "$unicode_dir/watch Ø.csv" | grep -q '^kmm-verlauf-2,status,slave,modbus_current$' \
  && grep -qE '^[0-9T:.-]+Z,ok,2,16000$' "$unicode_dir/watch Ø.csv"; then
  pass "watch --out into a folder outside the ANSI code page"
else
  fail "watch --out into a folder outside the ANSI code page: $(cat "$scratch/err")"
fi
kmm --tcp "127.0.0.1:$sim_port" --unit 2 set modbus_current=8000 --record "$unicode\\watch Ø.csv"
if [ "$(code)" = 0 ] && tail -1 "$unicode_dir/watch Ø.csv" | grep -qE '^[0-9T:.-]+Z,geschrieben,2,8000$'; then
  pass "set --record appends to that recording"
else
  fail "set --record appends to that recording: $(cat "$scratch/err"); $(tail -1 "$unicode_dir/watch Ø.csv")"
fi
kmm --tcp "127.0.0.1:$sim_port" --unit 2 set modbus_current=6000 --record "$unicode\\set 北站.csv"
if [ "$(code)" = 0 ] && head -1 "$unicode_dir/set 北站.csv" | grep -q '^kmm-verlauf-2,' \
  && grep -qE '^[0-9T:.-]+Z,geschrieben,2,(,)*6000(,)*$' "$unicode_dir/set 北站.csv"; then
  pass "set --record into a new recording outside the ANSI code page"
else
  fail "set --record into a new recording outside the ANSI code page: $(cat "$scratch/err")"
fi

# 1b. RTU frames over TCP, as to a serial device server: an update byte for byte.
received=$scratch/received-rtu-tcp.bin
log=$scratch/sim-rtu-tcp.out
"$sim" --rtu-tcp 0 --slave 2 --image-out "$received" >"$log" 2>&1 &
pids+=($!)
port=$(listening_port "$log")
kmm --rtu-tcp "127.0.0.1:$port" --unit 2 update "$folder\\fw ä.bin"
if [ "$(code)" = 0 ] && cmp -s "$received" "$WINEPREFIX/drive_c/Daten/Ladesäulen Nord/Firmware v2/fw ä.bin"; then
  pass "RTU over TCP update"
else
  fail "RTU over TCP update: $(cat "$scratch/err")"
fi

# 1c. Listening through a serial device server to a bus with a master of its own (the Linux kmm
# reading slave 3): the capture and the recording outside the ANSI code page.
"$bus" --tcp 0 "$scratch/bus-sim" "$scratch/bus-master" >"$scratch/bus.out" 2>&1 &
pids+=($!)
wait_line "$scratch/bus.out" '^bus ready' || fail "rs485-bus did not start: $(cat "$scratch/bus.out")"
endpoint=$(sed -n 's/^tcp on //p' "$scratch/bus.out" | head -1)
"$sim" --rtu "$scratch/bus-sim" --baud 9600 --slave 3 >"$scratch/sim-bus.out" 2>&1 &
pids+=($!)
wait_line "$scratch/sim-bus.out" '^listening on' || fail "the bus simulator did not start: $(cat "$scratch/sim-bus.out")"
# Its stderr is read while it runs: wine-run keeps it a stream when told of no log.
KMM_WINE_LOG="" WINEDEBUG=-all,err+all timeout 300 "$run" "$kmm" --rtu-tcp "$endpoint" listen --seconds 8 --record "$unicode\\listen Jürgen.csv" \
  --pcap "$unicode\\listen 北站.pcap" >"$scratch/listen.out" 2>"$scratch/listen.err" &
listener=$!
pids+=($listener)
if wait_line "$scratch/listen.err" 'Höre mit über den Geräteserver' 120; then
  "$linux_kmm" --port "$scratch/bus-master" --baud 9600 --unit 3 read >/dev/null 2>"$scratch/master.err" \
    || fail "the bus's own master did not read: $(cat "$scratch/master.err")"
fi
wait "$listener"
listened=$?
split_wine_lines "$scratch/listen.err" >"$scratch/err"
capture=$(pcap_summary "$unicode_dir/listen 北站.pcap" 2>/dev/null)
if [ "$listened" = 0 ] && [ "$capture" = "6 147" ]; then
  pass "listen --pcap into a folder outside the ANSI code page"
else
  fail "listen --pcap into a folder outside the ANSI code page (exit $listened, packets and link type: '$capture'): $(cat "$scratch/err")"
fi
if [ "$listened" = 0 ] && head -1 "$unicode_dir/listen Jürgen.csv" | grep -q '^kmm-verlauf-2,' \
  && grep -q '^[0-9T:.-]*Z,gehört,3,"Fehler CP-Control"' "$unicode_dir/listen Jürgen.csv"; then
  pass "listen --record into a folder outside the ANSI code page"
else
  fail "listen --record into a folder outside the ANSI code page: $(cat "$scratch/err")"
fi

# 1d. Modbus/TCP Security: kmm.exe with a client certificate through socat's TLS (OpenSSL on Linux)
# in front of the simulator, on the setup's OpenSSL backend; then a certificate the server refuses.
pki=$scratch/pki
bash "$(dirname "$0")/../support/make-test-pki.sh" "$pki" || fail "make-test-pki.sh"
start_tcp_sim
tls_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
socat "OPENSSL-LISTEN:$tls_port,bind=127.0.0.1,reuseaddr,fork,cert=$pki/server.crt,key=$pki/server.key,cafile=$pki/ca.crt,verify=1" \
  "TCP:127.0.0.1:$sim_port" 2>"$scratch/socat-tls.err" &
pids+=($!)
# Listening is told by a connection coming through; socat drops it after a failed handshake.
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$tls_port") 2>/dev/null && break; sleep 0.05; done
tls() { kmm --tls "127.0.0.1:$tls_port" --tls-ca "Z:$pki/ca.crt" --tls-cert "Z:$pki/$1.crt" --tls-key "Z:$pki/$1.key" --unit 2 read; }
tls service
if [ "$(code)" = 0 ] && grep -q '^identification .* 42953 A7C9$' "$scratch/out"; then
  pass "tls read with a client certificate"
else
  fail "tls read with a client certificate: $(cat "$scratch/err")"
fi
tls expired
if [ "$(code)" = 1 ] && grep -q 'TLS: Der Server lehnt das Zertifikat ab: abgelaufen.$' "$scratch/err"; then
  pass "tls refusing an expired certificate"
else
  fail "tls refusing an expired certificate (exit $(code)): $(cat "$scratch/err")"
fi

# 2. RTU on COM7: read, scan, update byte for byte.
start_com_sim --image-out "$scratch/received-com.bin"
kmm --port COM7 --baud 9600 --unit 4 read
if [ "$(code)" = 0 ] && grep -q '^identification .* 42953 A7C9$' "$scratch/out"; then pass "COM read"; else fail "COM read: $(cat "$scratch/err")"; fi
head -c 2048 /dev/urandom >"$scratch/fw.bin"
kmm --port COM7 --baud 9600 --unit 4 update "Z:$scratch/fw.bin"
if [ "$(code)" = 0 ] && cmp -s "$scratch/received-com.bin" "$scratch/fw.bin"; then pass "COM update"; else fail "COM update: $(cat "$scratch/err")"; fi

# 3. The window on COM7: scan, connect, then polling, and its files in the folder outside the ANSI
# code page (a gtest program, told the port and the folder by environment).
if [ -x "$window_test" ] || [ -f "$window_test" ]; then
  if ! KMM_TEST_COM=COM7 KMM_TEST_SLAVE=4 KMM_TEST_FOLDER="$unicode" QT_QPA_PLATFORM=offscreen \
    timeout 300 "$run" "$window_test" >"$scratch/window.out" 2>&1; then
    echo "exit status not 0" >>"$scratch/window.out"
  fi
  if grep -q '\[  PASSED  \] 2 tests' "$scratch/window.out" && ! grep -q "Unhandled\|exit status not 0" "$scratch/window.out" \
    && [ -s "$unicode_dir/Verlauf Jürgen.csv" ] && [ -s "$unicode_dir/Export 北站.csv" ] && [ -s "$unicode_dir/Mitschnitt Ø.pcap" ]; then
    pass "window on COM7, its recording, trend export and capture"
  else
    fail "window on COM7:"; cat "$scratch/window.out"; ls -la "$unicode_dir"
  fi
else
  fail "no $window_test"
fi

# 3a. The window with TLS chosen, through step 1d's socat TLS with a client certificate, then an
# expired one. The test program runs from a copy of the installed program (build-windows/stage,
# written by scripts/windows-build.sh), so that Qt's plugins are the ones the setup ships.
# (Wine passes no QT_* variable on: QT_PLUGIN_PATH cannot point elsewhere.)
window_tls_test=$build/tests/windows/test_window_tls_wine.exe
stage=$(dirname "$build")/stage
if [ ! -f "$window_tls_test" ]; then
  fail "no $window_tls_test"
elif [ ! -f "$stage/kmm.exe" ]; then
  fail "window with TLS: no installed program in $stage (scripts/windows-build.sh)"
else
  cp -r "$stage" "$scratch/installed"
  cp "$window_tls_test" "$scratch/installed/"
  if ! KMM_TEST_TLS_PORT=$tls_port KMM_TEST_PKI="Z:$pki" \
    timeout 300 "$run" "$scratch/installed/$(basename "$window_tls_test")" >"$scratch/window-tls.out" 2>&1; then
    echo "exit status not 0" >>"$scratch/window-tls.out"
  fi
  if grep -q '\[  PASSED  \] 2 tests' "$scratch/window-tls.out" && ! grep -q "Unhandled\|exit status not 0" "$scratch/window-tls.out"; then
    pass "window with TLS: a client certificate reads the controller, an expired one is refused with its reason"
  else
    fail "window with TLS:"; cat "$scratch/window-tls.out"
  fi
fi

# 4. The adapter unplugged mid-update: a clear message, the bootloader hint, no crash. The port
# goes once the simulator has taken some blocks, however long wine took to start.
head -c 1000000 /dev/urandom >"$scratch/fw-big.bin"
start_com_sim
(
  for _ in $(seq 1200); do
    [ "$(awk -v rtu=1 -f "$writes_awk" "$scratch/sim-com.log" 2>/dev/null)" -ge 10 ] && break
    sleep 0.1
  done
  kill "$socat_pid" 2>/dev/null
) &
pids+=($!)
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
