#!/usr/bin/env bash
# Builds the Debian packages into dist/: korvante-modbus-master (the window) and korvante-kmm (kmm, which the
# window's package depends on), from a Release build without tests, simulator or benches, packed by CPack
# (dependencies from dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKMM_TESTS=OFF -DKMM_TOOLS=OFF -DKMM_BENCH=OFF
cmake --build build-package -j"${KMM_JOBS:-2}"
mkdir -p dist
(cd build-package && cpack -G DEB)
ls -l dist/*.deb
