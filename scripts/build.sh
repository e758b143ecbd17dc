#!/usr/bin/env bash
# Configures and builds into build/ with the controller simulator, so that its end-to-end tests
# always run (a build folder configured earlier without it would skip them), and the benchmarks,
# so that they keep compiling; extra arguments go to cmake's configure step. KMM_WERROR=ON in
# the environment turns warnings into errors (CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKMM_TOOLS=ON -DKMM_BENCH=ON -DKMM_TESTS=ON \
  -DKMM_WERROR="${KMM_WERROR:-OFF}" "$@"
cmake --build build
