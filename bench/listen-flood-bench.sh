#!/usr/bin/env bash
# Listening through a serial device server that floods its client with junk at loopback speed, for
# SECONDS (default 10): the window's "Mithören" (tick p99, memory growth, how soon "Mithören beenden"
# is taken) and `kmm --rtu-tcp … listen` (memory growth, time to end after SIGTERM), as measured by
# the test program test_listen_flood, whose ctest run floods for 2 s only.
# Targets: tick p99 at most 50 ms, growth at most 20 MiB, "Mithören beenden" at once, kmm ends within 1 s.
# Usage: bench/listen-flood-bench.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
build=$(realpath "${2:-build}")
program="$build/tests/e2e/listen/test_listen_flood"
[[ -x $program ]] || { echo "missing $program: cmake --build $build --target test_listen_flood" >&2; exit 2; }
uptime
KMM_FLOOD_SECONDS="$seconds" QT_QPA_PLATFORM=offscreen "$program" 2>&1 | grep -E '^(flood|kmm flood)|OK|FAILED|Failure|Expected|actual'
