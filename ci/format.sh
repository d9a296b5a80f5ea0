#!/usr/bin/env bash
# Every C and C++ source the repository tracks is formatted as .clang-format
# says (Debian's clang-format, so that every machine agrees on the bytes).
#   ci/format.sh          check: lists each file that differs, fails if any
#   ci/format.sh --fix    formats them all in place
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

ensure_packages git clang-format
mapfile -t sources < <(git ls-files '*.c' '*.cc' '*.h')
if [[ ${1-} == --fix ]]; then
  clang-format -i "${sources[@]}"
  echo "format: ${#sources[@]} files formatted"
  exit 0
fi
unformatted=()
for f in "${sources[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if ((${#unformatted[@]})); then
  printf 'format: not formatted: %s\n' "${unformatted[@]}" >&2
  echo "format: ${#unformatted[@]} of ${#sources[@]} files differ from .clang-format (ci/format.sh --fix formats them)" >&2
  exit 1
fi
echo "format: ${#sources[@]} files as .clang-format says"
