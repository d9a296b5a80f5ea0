#!/usr/bin/env bash
# CI: the API reference of the public headers builds with Debian's doxygen
# and no warning (the Doxyfile makes every warning an error).
set -euo pipefail
cd "$(dirname "$0")/.."

source ci/lib.sh
ensure_packages cmake g++ make doxygen libminizip-dev pkg-config

cmake -S . -B build/docs -DCANDORIX_TESTS=OFF >/dev/null
cmake --build build/docs --target docs
index=build/docs/docs/api/html/index.html
[[ -s $index ]] || { echo "docs: $index was not written" >&2; exit 1; }
echo "docs: $(doxygen --version), $(find build/docs/docs/api/html -name '*.html' | wc -l) pages in build/docs/docs/api/html"
