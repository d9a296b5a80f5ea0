#!/usr/bin/env bash
# The README's test command, exactly but for its job counts: every CTest
# test in the release build and under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

ensure_packages cmake g++ make libgtest-dev libgmock-dev pkg-config python3 gzip libminizip-dev
# photompy, the LM-63 reader beside the repository that Lm63Readers.Photompy
# reads the 2002 and 2019 outputs with, needs numpy (and matplotlib to import).
if [[ -d ../shared/peers/photompy ]]; then
  ensure_packages python3-numpy python3-matplotlib
fi
test_command=$(awk '/^## Quick start/{q=1} q && /^```sh/{f=1; next} f && /^```/{exit} f' README.md | sed -n 2p)
[[ $test_command == *"ctest --preset sanitize"* ]] ||
  { echo "ci/test.sh: no test command in README.md's Quick start" >&2; exit 1; }
# Its job counts are ci_jobs (CI_JOBS, else the cores this process may use).
test_command=$(sed -E "s/ -j ?[0-9]+/ -j$ci_jobs/g" <<<"$test_command")
# The corpus the tests take (CANDORIX_CORPUS_DIR) is cached by the first configure.
cmake --preset release "${corpus_cmake[@]}" >/dev/null
cmake --preset sanitize "${corpus_cmake[@]}" >/dev/null
echo "+ $test_command"
bash -c "$test_command"
