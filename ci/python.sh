#!/usr/bin/env bash
# The Python package: the wheel built with Debian's build packages (no
# download), setuptools driving CMake over the project's own targets with its
# warnings as errors, installed into a new virtual environment, and its tests
# run there against the release build's program; its types checked by mypy;
# `pip install ./python` checked the same way; the benchmark run once,
# briefly (its figures are not checked).
set -euo pipefail
cd "$(dirname "$0")/.."

source ci/lib.sh
# Dask too: mypy checks candorix.dask.
ensure_packages cmake g++ libminizip-dev pkg-config python3 python3-venv python3-pip python3-setuptools python3-pybind11 python3-numpy \
  python3-pytest python3-build python3-matplotlib mypy python3-pandas python3-dask python3-distributed
python=/usr/bin/python3
export CANDORIX_BUILD_JOBS=$ci_jobs
export CMAKE_ARGS="-DCANDORIX_WERROR=ON"

# The program the tests compare with, and the core's record as it dumps it.
cmake --preset release >/dev/null
cmake --build --preset release -j"$ci_jobs" --target candorix_cli record_dump
export CANDORIX_PROGRAM=$PWD/build/release/app/candorix
export CANDORIX_RECORD_DUMP=$PWD/build/release/tests/record_dump

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
version=$(sed -n 's/^project(candorix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

echo "+ python3 -m build --no-isolation --wheel ./python"
rm -rf python/build
"$python" -m build --no-isolation --wheel --outdir "$work/dist" ./python >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }
wheel=$(ls "$work"/dist/candorix-"$version"-*.whl)
echo "+ a new virtual environment with $(basename "$wheel")"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --no-index --no-deps -q "$wheel"
# The module is the wheel's own and links no libcandorix.
module=$(cd "$work" && "$work/venv/bin/python" -c 'import candorix._native as m; print(m.__file__)')
[[ $module == "$work/venv/"* ]] || { echo "candorix imported from $module" >&2; exit 1; }
if ldd "$module" | grep -q candorix; then
  echo "$module links a system libcandorix:" >&2; ldd "$module" >&2; exit 1
fi
# minizip is linked in from its static library: the wheel needs no libminizip.
if ldd "$module" | grep -q minizip; then
  echo "$module links the system's libminizip:" >&2; ldd "$module" >&2; exit 1
fi
[[ $(cd "$work" && "$work/venv/bin/python" -c 'import candorix; print(candorix.__version__)') == "$version" ]]
(cd python && "$work/venv/bin/python" -m pytest -q -p no:cacheprovider tests)
echo "+ mypy --strict python/src/candorix"
mypy --strict --no-incremental --python-executable "$work/venv/bin/python" python/src/candorix

echo "+ pip install ./python --no-build-isolation"
"$python" -m venv --system-site-packages "$work/pip"
"$work/pip/bin/pip" install -q ./python --no-build-isolation
mkdir "$work/module" "$work/program"
cp examples/linea1200.ldt "$work/module/"
cp examples/linea1200.ldt "$work/program/"
(cd "$work/module" && "$work/pip/bin/python" -m candorix linea1200.ldt)
(cd "$work/program" && "$CANDORIX_PROGRAM" linea1200.ldt >/dev/null)
cmp "$work/module/linea1200.ies" "$work/program/linea1200.ies"

echo "+ python/bench/bench.py --rounds 1"
(cd "$work" && "$work/venv/bin/python" "$OLDPWD/python/bench/bench.py" --rounds 1)
