#!/usr/bin/env bash
# The benchmarks build warning-free and each runs briefly (timings are not
# checked here: see bench/README.md); the core against the program on the
# benchmark fixtures too.
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

ensure_packages cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev pkg-config python3 libminizip-dev
cmake --preset bench -DCANDORIX_WERROR=ON "${corpus_cmake[@]}" >/dev/null
cmake --build --preset bench -j"$ci_jobs"
for b in read_bench number_bench write_bench convert_bench; do
  echo "+ $b (short run)"
  build/bench/bench/$b --benchmark_min_time=0.01 >/dev/null
done
cmake --preset release "${corpus_cmake[@]}" >/dev/null
cmake --build --preset release -j"$ci_jobs" --target core_matches_program
run build/release/tests/core_matches_program build/bench/bench/fixtures
