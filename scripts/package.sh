#!/usr/bin/env bash
# Builds the Debian package korvante-modbus-master into dist/: a Release build of the window and
# kmm without tests, simulator or benches, packed by CPack (dependencies from dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKMM_TESTS=OFF -DKMM_TOOLS=OFF -DKMM_BENCH=OFF
cmake --build build-package
mkdir -p dist
(cd build-package && cpack -G DEB)
ls -l dist/*.deb
