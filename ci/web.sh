#!/usr/bin/env bash
# The web front end: the npm tools installed as web/package-lock.json pins
# them (before the build, which reaches no network), then the WebAssembly
# module, the npm package and the page built with Debian's emscripten and
# tested in node, headless Chromium and Firefox ESR against the native
# program (on the corpus beside the repository too, when present: its
# EULUMDAT files with each LM-63 edition and its LM-63 files, outputs,
# messages and notes). Then once
# more with emscripten's JavaScript exception handling, the build for engines
# without WebAssembly's own.
set -euo pipefail
cd "$(dirname "$0")/.."

source ci/lib.sh

ensure_packages cmake g++ make pkg-config libminizip-dev emscripten chromium firefox-esr libfast-float-dev libfmt-dev
# node and npm from Debian unless a node of another origin (with its own npm) is there.
command -v node >/dev/null || ensure_packages nodejs
command -v npm >/dev/null || ensure_packages npm
(cd web && npm ci --no-audit --no-fund)

cmake --preset wasm
cmake --build --preset wasm -j"$ci_jobs"
ctest --preset wasm -j"$ci_jobs"

export NODE_PATH=/usr/share/nodejs
cmake -S . -B build/wasm-js-exceptions --toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCANDORIX_WERROR=ON -DCANDORIX_WASM_EXCEPTIONS=-fexceptions
cmake --build build/wasm-js-exceptions -j"$ci_jobs"
ctest --test-dir build/wasm-js-exceptions --output-on-failure -j"$ci_jobs"
