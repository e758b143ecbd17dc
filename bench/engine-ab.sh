#!/usr/bin/env bash
# What the frame observer costs the engine when none is attached: builds bench/EngineCycle.cpp
# (status reads through TPaket, no observer) against src/core and src/link of REVISION and of
# the working tree, with the same compiler flags as a Release build, and runs the two in turns.
#
#   bench/engine-ab.sh REVISION [ROUNDS]     e.g. bench/engine-ab.sh c7dda54 7
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
revision="${1:?usage: bench/engine-ab.sh REVISION [ROUNDS]}"
rounds="${2:-7}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree"
git -C "$root" archive "$revision" src/core src/link | tar -x -C "$work/tree"
build() { # name, tree
  g++ -std=c++20 -O3 -DNDEBUG -I"$root/bench" -I"$2/src/core" -I"$2/src/link" "$root/bench/EngineCycle.cpp" \
    "$2"/src/core/*.cpp "$2"/src/link/*.cpp -o "$work/$1"
}
build before "$work/tree"
build now "$root"

echo "uptime before: $(uptime)"
# In turns, each starting every other round, so that neither always runs on a warmer machine.
for ((i = 1; i <= rounds; ++i)); do
  if ((i % 2)); then
    a="$("$work/before")"; b="$("$work/now")"
  else
    b="$("$work/now")"; a="$("$work/before")"
  fi
  echo "round $i: $revision $a ns, working tree $b ns per transaction"
done
echo "uptime after: $(uptime)"
