#!/usr/bin/env bash
# Instructions executed by the whole candorix process on each fixture, as
# counted by callgrind: a figure that is the same on any machine.
#   bench/instructions.sh [BUILD_DIR]   (default: build/bench)
set -euo pipefail
build=$(realpath "${1:-build/bench}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for name in small typical big; do
  cp "$build/bench/fixtures/$name.ldt" .
  count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/app/candorix" "$name.ldt" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p')
  echo "$name: $count instructions"
done
