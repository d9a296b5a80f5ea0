#!/usr/bin/env bash
# The floating-point conversions through fast_float and {fmt}, the path of
# standard libraries without floating-point from_chars/to_chars, forced on:
# the whole suite must pass on it too.
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

ensure_packages cmake g++ make libgtest-dev libgmock-dev pkg-config python3 libfast-float-dev libfmt-dev libminizip-dev
run cmake -S . -B build/fallback -DCANDORIX_NUMBERS_FALLBACK=ON -DCANDORIX_WERROR=ON "${corpus_cmake[@]}" >/dev/null
cmake --build build/fallback -j"$ci_jobs"
[[ -n $(find build/fallback -name 'real_chars_fallback.cc.o') ]] ||
  { echo "build/fallback: not built with the fast_float and {fmt} conversions" >&2; exit 1; }
ctest --test-dir build/fallback --output-on-failure -j"$ci_jobs"
