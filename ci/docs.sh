#!/usr/bin/env bash
# CI: the API reference of the public headers builds with Debian's doxygen
# and no warning (the Doxyfile makes every warning an error).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make doxygen)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build/docs -DCANDORIX_TESTS=OFF >/dev/null
cmake --build build/docs --target docs
index=build/docs/docs/api/html/index.html
[[ -s $index ]] || { echo "docs: $index was not written" >&2; exit 1; }
echo "docs: $(doxygen --version), $(find build/docs/docs/api/html -name '*.html' | wc -l) pages in build/docs/docs/api/html"
