#!/usr/bin/env bash
# kmm update --retries on a bad line: a 64 KiB image over RTU (socat pseudo-terminal pair,
# 115200 baud) and over TCP, once against a clean simulator and once against one that corrupts
# every 40th answer and answers every 50th with an exception. Prints the time of each run, the
# retries used, whether the image arrived byte for byte, and the faulty run's time against the
# clean one without retries, today's default (goal <= 1.10); once in the window's tick pacing
# (--paced) and once by the wire, kmm's default.
#
# usage: bench/retry-bench.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR  with kmm and controller-sim built (default build)
#   OUT_DIR    logs and images (default /tmp/kmm-retry-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=${2:-/tmp/kmm-retry-bench}
kmm="$build/src/cli/kmm"
sim="$build/tools/controller-sim/controller-sim"
for program in "$kmm" "$sim"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target kmm controller-sim" >&2; exit 2; }
done
command -v socat >/dev/null || { echo "socat is missing (scripts/install-deps.sh)" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out"

source "$PWD/bench/bench-lib.sh"
wait_for() { # FILE TEXT
  for _ in $(seq 200); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "no \"$2\" in $1" >&2
  exit 2
}

# run NAME LINK RETRIES [SIMULATOR OPTIONS...]: one update; prints NAME_ms, NAME_retries, NAME_identical.
run() {
  local name=$1 link=$2 retries=$3
  shift 3
  local target
  if [[ $link == rtu ]]; then
    socat "pty,raw,echo=0,link=$out/$name.sim" "pty,raw,echo=0,link=$out/$name.master" &
    pids+=($!)
    for _ in $(seq 100); do [[ -e $out/$name.sim && -e $out/$name.master ]] && break; sleep 0.05; done
    "$sim" --rtu "$out/$name.sim" --baud 115200 --image-out "$out/$name.bin" "$@" >"$out/$name.out" 2>&1 &
    target=(--port "$out/$name.master" --baud 115200)
  else
    "$sim" --tcp 0 --image-out "$out/$name.bin" "$@" >"$out/$name.out" 2>&1 &
  fi
  pids+=($!)
  wait_for "$out/$name.out" "listening on"
  if [[ $link == tcp ]]; then
    target=(--tcp "127.0.0.1:$(grep -o '127.0.0.1:[0-9]*' "$out/$name.out" | head -1 | cut -d: -f2)")
  fi
  local t0
  t0=$(now_ms)
  "$kmm" "${target[@]}" "${pacing_flag[@]}" update "$out/fw.bin" --retries "$retries" >/dev/null 2>"$out/$name.err" || true
  local ms=$(($(now_ms) - t0))
  local used
  if grep -q "abgeschlossen" "$out/$name.err"; then
    used=$(sed -n 's/.*Blöcke, \([0-9]*\) von .*/\1/p' "$out/$name.err" | tail -1)
  else
    used="failed: $(tail -1 "$out/$name.err")"
  fi
  echo "${name}_ms = $ms"
  echo "${name}_retries = ${used:-0}"
  cmp -s "$out/fw.bin" "$out/$name.bin" && echo "${name}_identical = yes" || echo "${name}_identical = NO"
  eval "${name}_ms=$ms"
  if grep -q "abgeschlossen" "$out/$name.err" && cmp -s "$out/fw.bin" "$out/$name.bin"; then
    eval "${name}_ok=1"
  else
    eval "${name}_ok=0"
  fi
}

head -c 65536 /dev/urandom >"$out/fw.bin"
echo "uptime before: $(uptime)"
faults=(--bad-crc-every 40 --exception-every 50)
for pacing in paced wire; do
  pacing_flag=()
  [[ $pacing == paced ]] && pacing_flag=(--paced)
  for link in rtu tcp; do
    run "${pacing}_${link}_clean" "$link" 0
    run "${pacing}_${link}_faulty" "$link" 500 "${faults[@]}"
    clean_var="${pacing}_${link}_clean_ms"
    faulty_var="${pacing}_${link}_faulty_ms"
    ratio=$(ratio "${!faulty_var}" "${!clean_var}")
    echo "${pacing}_${link}_ratio = $ratio"
    ok_var="${pacing}_${link}_faulty_ok"
    if [[ ${!ok_var} == 1 ]] && awk -v r="$ratio" 'BEGIN { exit !(r <= 1.10) }'; then
      echo "target $pacing $link faulty <= 1.10 x clean, finished and identical PASS"
    else
      echo "target $pacing $link faulty <= 1.10 x clean, finished and identical FAIL"
    fi
  done
done
echo "uptime after: $(uptime)"
