#!/usr/bin/env bash
# Windows: candorix.exe cross-built with MinGW-w64, its test suite under Wine
# (one Wine server held for the suite, none left after it), then every
# corpus file converted by candorix.exe and by the Linux program, each in a
# directory of its own, comparing the outputs, the messages and the status,
# again with one server held for all the runs. Wine runs in a prefix of its
# own in the build tree (no display needed, root is fine).
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

ensure_packages cmake g++ make libgtest-dev libgmock-dev pkg-config python3
ensure_packages --no-install-recommends g++-mingw-w64-x86-64-posix wine64 googletest
cmake --preset windows "${corpus_cmake[@]}" >/dev/null
cmake --build --preset windows -j"$ci_jobs"
ctest --preset windows -j"$ci_jobs"

[[ -n $corpus_ldt ]] || exit 0
cmake --preset release "${corpus_cmake[@]}" >/dev/null
cmake --build --preset release -j"$ci_jobs" --target candorix_cli >/dev/null
linux_exe=$PWD/build/release/app/candorix
windows_exe=$PWD/build/windows/app/candorix.exe
wine_tools=(/usr/lib/wine/wine64 /usr/lib/wine/wineserver "$PWD/build/windows/wineprefix")
wine_run=(sh "$PWD/cmake/wine_run.sh" "${wine_tools[@]}")
compare=$(mktemp -d)
sh cmake/wine_server.sh start "${wine_tools[@]}"
trap 'sh cmake/wine_server.sh stop "${wine_tools[@]}"; rm -rf -- "$compare"' EXIT
count=0
for name in "$corpus_ldt"/*; do
  count=$((count + 1))
  for side in linux windows; do
    mkdir -p "$compare/$side/$count"
    cp -- "$name" "$compare/$side/$count/"
  done
  (cd "$compare/linux/$count" && rc=0 && timeout 60 "$linux_exe" "${name##*/}" \
    >../$count.out 2>../$count.err || rc=$?; echo "$rc" >../$count.status)
  (cd "$compare/windows/$count" && rc=0 && timeout 60 "${wine_run[@]}" "$windows_exe" "${name##*/}" \
    >../$count.out 2>../$count.err || rc=$?; echo "$rc" >../$count.status)
done
if ! diff -r "$compare/linux" "$compare/windows" >"$compare/diff"; then
  head -c 20000 "$compare/diff"
  echo "windows corpus: candorix.exe differs from the Linux program" >&2
  exit 1
fi
echo "windows corpus: $count files, candorix.exe under Wine matches the Linux program"
sh cmake/wine_server.sh stop "${wine_tools[@]}"
sh cmake/wine_server.sh check "${wine_tools[@]}" 60
