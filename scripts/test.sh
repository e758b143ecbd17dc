#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest; non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh
# Every text must have its English translation, or it would show in German in an English run.
bash scripts/lupdate.sh --check
cd build
ctest --output-on-failure --timeout 300 --no-tests=error -j2
