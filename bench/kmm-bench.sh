#!/usr/bin/env bash
# kmm against the controller simulator: how long one "kmm read" takes from start to exit,
# whether eight firmware updates side by side take longer than one alone, and how many
# transactions a restore that changes one setting needs (from the simulator's traffic log).
#
# usage: bench/kmm-bench.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR  with kmm and controller-sim built (default build)
#   OUT_DIR    logs, images and backups (default /tmp/kmm-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=${2:-/tmp/kmm-bench}
kmm="$build/src/cli/kmm"
sim="$build/tools/controller-sim/controller-sim"
for program in "$kmm" "$sim"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target kmm controller-sim" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# start_sim NAME [OPTIONS...]: a simulator on a free loopback port; its port goes to $out/NAME.port.
start_sim() {
  local name=$1
  shift
  "$sim" --tcp 0 --log "$out/$name.log" "$@" >"$out/$name.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q "listening on" "$out/$name.out" 2>/dev/null && break
    sleep 0.05
  done
  grep -o '127.0.0.1:[0-9]*' "$out/$name.out" | head -1 | cut -d: -f2 >"$out/$name.port"
}
now_ms() { date +%s%3N; }

echo "uptime before: $(uptime)"

# 1. kmm read --tcp, start to exit, 20 runs.
start_sim read
port=$(cat "$out/read.port")
times=()
for _ in $(seq 20); do
  t0=$(now_ms)
  "$kmm" --tcp "127.0.0.1:$port" read >/dev/null
  times+=($(( $(now_ms) - t0 )))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | sed -n 10p)
worst=$(echo "$sorted" | tail -1)
echo "read_ms_median = $median"
echo "read_ms_max = $worst"
[[ $worst -le 500 ]] && echo "target read <= 500 ms PASS" || echo "target read <= 500 ms FAIL"

# 2. 64 KiB update: one alone, then eight side by side against eight simulators.
head -c 65536 /dev/urandom >"$out/fw.bin"
start_sim alone --image-out "$out/alone.bin"
t0=$(now_ms)
"$kmm" --tcp "127.0.0.1:$(cat "$out/alone.port")" update "$out/fw.bin" >/dev/null 2>&1
alone=$(( $(now_ms) - t0 ))
cmp -s "$out/fw.bin" "$out/alone.bin" && echo "update_alone_identical = yes" || echo "update_alone_identical = NO"
hosts=()
for i in $(seq 8); do
  start_sim "par$i" --image-out "$out/par$i.bin"
  hosts+=("127.0.0.1:$(cat "$out/par$i.port")")
done
t0=$(now_ms)
printf '%s\n' "${hosts[@]}" | xargs -P 8 -I{} "$kmm" --tcp {} update "$out/fw.bin" >/dev/null 2>&1
parallel=$(( $(now_ms) - t0 ))
identical=0
for i in $(seq 8); do cmp -s "$out/fw.bin" "$out/par$i.bin" && identical=$((identical + 1)); done
echo "update_alone_ms = $alone"
echo "update_parallel8_ms = $parallel"
echo "update_parallel8_identical = $identical/8"
ratio=$(awk -v p="$parallel" -v a="$alone" 'BEGIN { printf "%.3f", p / a }')
echo "update_ratio = $ratio"
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.15) }' && echo "target parallel <= 1.15 x alone PASS" \
  || echo "target parallel <= 1.15 x alone FAIL"

# 3. Restore of a backup that differs in one setting: transactions it needed.
start_sim first
start_sim second
first="127.0.0.1:$(cat "$out/first.port")"
second="127.0.0.1:$(cat "$out/second.port")"
"$kmm" --tcp "$first" backup "$out/first.json" 2>/dev/null
for setting in "wake_trigger=5" "backup_current=7000"; do
  "$kmm" --tcp "$second" set "$setting" 2>/dev/null
  lines=$(wc -l <"$out/second.log")
  "$kmm" --tcp "$second" restore "$out/first.json" >/dev/null 2>&1
  # Requests of the restore alone; over TCP field 10 is the function code (10 hex: write).
  tail -n +"$((lines + 1))" "$out/second.log" | grep ' RX ' >"$out/restore.rx" || true
  echo "restore_${setting%%=*}_transactions = $(wc -l <"$out/restore.rx") (writes $(awk '$10 == "10"' "$out/restore.rx" | wc -l))"
done

echo "uptime after: $(uptime)"
