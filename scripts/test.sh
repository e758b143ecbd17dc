#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest; non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh
cd build
ctest --output-on-failure --timeout 300 -j2
