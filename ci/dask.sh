#!/usr/bin/env bash
# candorix.dask on a LocalCluster with worker processes: the Python package
# built with Debian's Python, then its Dask tests (50 copies of the
# published corpus beside the repository, when present, against the release
# build's program, once with a worker killed).
set -euo pipefail
cd "$(dirname "$0")/.."

source ci/lib.sh
ensure_packages g++ cmake libminizip-dev pkg-config python3 python3-dev python3-setuptools python3-pybind11 python3-numpy python3-pytest \
  python3-pandas python3-dask python3-distributed

if [[ ! -x build/release/app/candorix ]]; then
  cmake --preset release >/dev/null && cmake --build --preset release -j"$ci_jobs" --target candorix_cli
fi
# The module built outside the source tree, beside a copy of the package.
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
(cd python && CANDORIX_BUILD_JOBS=$ci_jobs /usr/bin/python3 setup.py -q build_ext --build-lib "$work/lib" \
  --build-temp "$work/temp" >"$work/build.log" 2>&1) || { cat "$work/build.log"; exit 1; }
cp python/src/candorix/*.py "$work/lib/candorix/"
# The tests skip without Dask; here they must run.
/usr/bin/python3 -c 'import dask.bag, distributed, pandas'
cd python
PYTHONPATH=$work/lib CANDORIX_PROGRAM=$PWD/../build/release/app/candorix \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/test_dask.py
