#!/usr/bin/env bash
# clang-tidy with .clang-tidy on every source of the library, the platform
# layer, the driver and the program that this system compiles (the compile
# database leaves out the other systems' files); a finding fails CI.
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

ensure_packages cmake g++ make clang-tidy libminizip-dev pkg-config
cmake -S . -B build/tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCANDORIX_TESTS=OFF >/dev/null
mapfile -t tidy_sources < <(sed -n 's/^ *"file": "\(.*\)",*$/\1/p' build/tidy/compile_commands.json |
  grep -E '/(src|platform|driver|app)/[^/]+\.cc$' | sort -u)
echo "+ clang-tidy on ${#tidy_sources[@]} files"
if command -v parallel >/dev/null; then
  printf '%s\n' "${tidy_sources[@]}" |
    parallel --halt now,fail=1 -j"$ci_jobs" clang-tidy -p build/tidy --quiet {} 2>/dev/null
else
  clang-tidy -p build/tidy --quiet "${tidy_sources[@]}" 2>/dev/null
fi
