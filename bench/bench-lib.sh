# Helpers of the bench scripts that drive kmm against controller-sim, sourced after `out` (the
# folder for logs and images) and `sim` (the simulator program) are set. Every process started
# through them ends with the script.
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

now_ms() { date +%s%3N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
check() { # text, value, limit
  awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }' && echo "target $1 PASS" || echo "target $1 FAIL"
}

# start_sim NAME OPTIONS...: a simulator; with --tcp 0 or --rtu-tcp 0 its port goes to $out/NAME.port.
start_sim() {
  local name=$1
  shift
  "$sim" --log "$out/$name.log" "$@" >"$out/$name.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    grep -q "listening on\|serving\|ready" "$out/$name.out" 2>/dev/null && break
    sleep 0.05
  done
  grep -o '127.0.0.1:[0-9]*' "$out/$name.out" | head -1 | cut -d: -f2 >"$out/$name.port" || true
}

# pty_pair NAME: a socat pseudo-terminal pair $out/NAME.a <-> $out/NAME.b.
pty_pair() {
  socat "pty,raw,echo=0,link=$out/$1.a" "pty,raw,echo=0,link=$out/$1.b" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do
    [[ -e $out/$1.a && -e $out/$1.b ]] && return
    sleep 0.02
  done
  echo "socat made no pty pair" >&2
  exit 2
}

# timed_ms COMMAND...: runs it, prints its wall time in ms; fails the bench when it fails.
timed_ms() {
  local t0
  t0=$(now_ms)
  "$@" >"$out/last.out" 2>"$out/last.err" || { echo "failed: $* ($(cat "$out/last.err"))" >&2; exit 1; }
  echo $(($(now_ms) - t0))
}
