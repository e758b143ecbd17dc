#!/usr/bin/env bash
# kmm serve's Modbus/TCP Security front against its plain front, one gateway in one run, the simulator
# on a pseudo-terminal line behind it: the TLS handshake time (median and 95th percentile of ROUNDS
# handshakes by Python's ssl, client certificate and all); a firmware update of KIB KiB by kmm through
# the TLS front and through the plain front, each twice, in turns (target: TLS at most 1.1 times
# plain); 100 TLS clients connecting at once, each reading once and holding its connection until all
# have tried (every one served or refused cleanly, none hanging), and the gateway's RSS before they
# came and after they left (target: within 2 MiB). Prints the machine's load before and after.
#
# usage: bench/tls-bench.sh [BUILD_DIR] [OUT_DIR] [KIB] [ROUNDS]
#   BUILD_DIR  with kmm and controller-sim built (default build)
#   OUT_DIR    logs, certificates and images (default /tmp/tls-bench)
#   KIB        size of the firmware image (default 64)
#   ROUNDS     handshakes timed (default 200)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build}")
out=${2:-/tmp/tls-bench}
kib=${3:-64}
rounds=${4:-200}
kmm="$build/src/cli/kmm"
sim="$build/tools/controller-sim/controller-sim"
for program in "$kmm" "$sim"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target kmm controller-sim" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out"
source bench/bench-lib.sh

echo "load before: $(uptime)"
bash tests/support/make-test-pki.sh "$out/pki" >/dev/null 2>&1
pki=$out/pki
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
plain=$(free_port)
tls=$(free_port)

pty_pair line
start_sim sim --rtu "$out/line.b" --slave 1 --image-out "$out/received.bin"
"$kmm" serve --port "$out/line.a" --baud 115200 --listen "127.0.0.1:$plain" --tls "127.0.0.1:$tls" \
  --tls-ca "$pki/ca.crt" --tls-cert "$pki/server.crt" --tls-key "$pki/server.key" --max-connections 128 \
  --audit "$out/audit.log" 2>"$out/serve.err" &
serve=$!
pids+=("$serve")
for _ in $(seq 200); do
  grep -q "Gateway bereit" "$out/serve.err" 2>/dev/null && break
  sleep 0.05
done
grep -q "Gateway bereit" "$out/serve.err" || { cat "$out/serve.err" >&2; exit 1; }

# Handshakes: connect, TLS with the service certificate, one read, close; the handshake part timed.
python3 - "$tls" "$pki" "$rounds" <<'PY'
import socket, ssl, statistics, struct, sys, time
port, pki, rounds = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
context.load_verify_locations(pki + "/ca.crt")
context.load_cert_chain(pki + "/service.crt", pki + "/service.key")
times = {}
for version in ("1.2", "1.3"):
    context.maximum_version = context.minimum_version = getattr(ssl.TLSVersion, "TLSv" + version.replace(".", "_"))
    taken = []
    for _ in range(rounds):
        raw = socket.create_connection(("127.0.0.1", port))
        start = time.perf_counter()
        with context.wrap_socket(raw, server_hostname="127.0.0.1") as tls:
            taken.append((time.perf_counter() - start) * 1000)
            tls.sendall(struct.pack(">HHHBBHH", 1, 0, 6, 1, 3, 3, 1))
            tls.recv(64)
    taken.sort()
    print("handshake_tls%s_ms median = %.2f, p95 = %.2f (%d rounds)"
          % (version, statistics.median(taken), taken[int(len(taken) * 0.95) - 1], rounds))
PY

head -c $((kib * 1024)) /dev/urandom >"$out/fw.bin"
tls_options=(--tls "127.0.0.1:$tls" --tls-ca "$pki/ca.crt" --tls-cert "$pki/service.crt" --tls-key "$pki/service.key")
declare -a plain_ms tls_ms
for round in 1 2; do
  plain_ms+=("$(timed_ms "$kmm" --tcp "127.0.0.1:$plain" --unit 1 update "$out/fw.bin")")
  cmp -s "$out/fw.bin" "$out/received.bin" || { echo "plain update: image differs" >&2; exit 1; }
  rm -f "$out/received.bin"
  tls_ms+=("$(timed_ms "$kmm" "${tls_options[@]}" --unit 1 update "$out/fw.bin")")
  cmp -s "$out/fw.bin" "$out/received.bin" || { echo "TLS update: image differs" >&2; exit 1; }
  rm -f "$out/received.bin"
done
best() { printf '%s\n' "$@" | sort -n | head -1; }
echo "update_${kib}kib_plain_ms = ${plain_ms[*]} (best $(best "${plain_ms[@]}"))"
echo "update_${kib}kib_tls_ms = ${tls_ms[*]} (best $(best "${tls_ms[@]}"))"
r=$(ratio "$(best "${tls_ms[@]}")" "$(best "${plain_ms[@]}")")
echo "update_tls_over_plain = $r"
check "update_tls_over_plain<=1.1" "$r" 1.1

rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$serve/status"; }
established() { ss -Htn state established "( sport = :$tls )" | wc -l; }
before=$(rss_kib)
python3 - "$tls" "$pki" 100 <<'PY'
import socket, ssl, struct, sys, threading
port, pki, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
context.load_verify_locations(pki + "/ca.crt")
context.load_cert_chain(pki + "/read.crt", pki + "/read.key")
start = threading.Barrier(count)
tried = threading.Barrier(count)
results = [None] * count
reasons = set()
def client(k):
    start.wait()
    tls = None
    try:
        raw = socket.create_connection(("127.0.0.1", port), timeout=30)
        tls = context.wrap_socket(raw, server_hostname="127.0.0.1")
        tls.sendall(struct.pack(">HHHBBHH", k, 0, 6, 1, 3, 3, 1))
        answer = tls.recv(64)
        results[k] = "served" if answer[7:8] == b"\x03" else "refused"
        if results[k] == "refused":
            reasons.add("answer " + answer.hex())
    except (OSError, ssl.SSLError) as error:
        results[k] = "refused"
        reasons.add(type(error).__name__ + ": " + str(error))
    try:
        tried.wait(timeout=60)
    finally:
        if tls:
            tls.close()
threads = [threading.Thread(target=client, args=(k,)) for k in range(count)]
for t in threads: t.start()
for t in threads: t.join(90)
hung = sum(t.is_alive() for t in threads)
print("clients_at_once = %d: served %d, refused %d, hung %d"
      % (count, results.count("served"), results.count("refused"), hung))
for reason in sorted(reasons)[:3]:
    print("  refused: " + reason)
sys.exit(1 if hung or None in results else 0)
PY
for _ in $(seq 200); do
  [[ $(established) -eq 0 ]] && break
  sleep 0.05
done
kill -0 "$serve" || { echo "the gateway died" >&2; exit 1; }
after=$(rss_kib)
echo "gateway_rss_kib before = $before, after = $after, grown = $((after - before))"
check "rss_growth_kib<=2048" "$((after - before))" 2048
echo "load after: $(uptime)"
