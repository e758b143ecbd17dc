#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ ! -x build/src/window/KorvanteModbusMaster ]; then
  echo "Built the libraries and tests; the window is not there yet."
  exit 0
fi
exec build/src/window/KorvanteModbusMaster
