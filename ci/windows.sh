#!/usr/bin/env bash
# Windows: candorix.exe cross-built with MinGW-w64 (minizip compiled from
# Debian's source package, fetched once by checksum), its test suite under
# Wine (one Wine server held for the suite, none left after it), then
# candorix.exe against the Linux program, each file converted in a directory
# of its own by both, comparing the outputs, the messages and the status:
# every corpus file of ldt/ and ies/, the ldt/ files again with --lm63 2019,
# and GLDF containers made here from corpus files (well formed, hostile, cut
# short, over a limit, lying about a size), again with one server held for
# all the runs.
# Wine runs in a prefix of its own in the build tree (no display needed,
# root is fine).
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

ensure_packages cmake g++ make libgtest-dev libgmock-dev pkg-config python3 patch
ensure_packages --no-install-recommends g++-mingw-w64-x86-64-posix wine64 googletest \
  libz-mingw-w64-dev
cmake -P cmake/windows_minizip_fetch.cmake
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
trap 'rm -rf -- "$compare"' EXIT

# The containers, from corpus files. well.gldf: EULUMDAT and LM-63 members
# in folders, as GLDF lays them out, beside a member that is neither.
# hostile.gldf: member names that climb out, use either separator, hold
# control bytes or characters Windows refuses, name a device, or meet after
# flattening (or only when case is ignored, as Windows does), a member that
# is not what its name says, and one that inflates a thousandfold.
# cut.gldf: well.gldf without its last bytes (no central directory's end).
# bomb.gldf: a member that unpacks to one byte more than the limit for one
# member. lies.gldf: a member whose headers declare 100 bytes fewer than its
# data unpack to.
containers=$compare/containers
mkdir "$containers"
python3 - "$containers" "$corpus_ldt" "$corpus_dir/ies" <<'PY'
import os, sys, zipfile
out, ldt_dir, ies_dir = sys.argv[1:4]
ldt = sorted(n for n in os.listdir(ldt_dir) if n.lower().endswith(".ldt"))
ies = sorted(n for n in os.listdir(ies_dir) if n.lower().endswith(".ies"))
def read(directory, name):
    with open(os.path.join(directory, name), "rb") as f:
        return f.read()
deflated = zipfile.ZIP_DEFLATED
with zipfile.ZipFile(os.path.join(out, "well.gldf"), "w", deflated) as z:
    z.writestr("product.xml", b"<Root/>\n")
    for name in ldt[:3]:
        z.writestr("ldc/" + name, read(ldt_dir, name))
    for name in ies[:3]:
        z.writestr("ldc/" + name, read(ies_dir, name))
    z.writestr("ldc/stored.ldt", read(ldt_dir, ldt[3]), compress_type=zipfile.ZIP_STORED)
with zipfile.ZipFile(os.path.join(out, "hostile.gldf"), "w", deflated) as z:
    z.writestr("../../climbs.ldt", read(ldt_dir, ldt[0]))
    z.writestr("/absolute/rooted.ies", read(ies_dir, ies[0]))
    z.writestr("ldc\\back\\slashed.ldt", read(ldt_dir, ldt[1]))
    z.writestr("ldc/con\x01trol\x1f.ldt", read(ldt_dir, ldt[2]))
    z.writestr("a/same.ldt", read(ldt_dir, ldt[3]))
    z.writestr("b/same.ldt", read(ldt_dir, ldt[4]))
    z.writestr("ldc/..ldt", read(ldt_dir, ldt[5]))
    z.writestr("ldc/CON.ldt", read(ldt_dir, ldt[6]))
    z.writestr("ldc/a:b|c?.ies", read(ies_dir, ies[1]))
    z.writestr("ldc/Lamp.LDT", read(ldt_dir, ldt[7]))
    z.writestr("ldc/lamp.ldt", read(ldt_dir, ldt[8]))
    z.writestr("ldc/not photometry.ldt", b"\x00\x01 not a luminaire\r\n")
    z.writestr("ldc/inflates.ies", b"\x00" * (64 << 20))
with open(os.path.join(out, "well.gldf"), "rb") as f:
    whole = f.read()
with open(os.path.join(out, "cut.gldf"), "wb") as f:
    f.write(whole[:-40])
with zipfile.ZipFile(os.path.join(out, "bomb.gldf"), "w", deflated) as z:
    z.writestr("ldc/lamp.ldt", read(ldt_dir, ldt[0]))
    z.writestr("ldc/big.ldt", b"\x00" * ((64 << 20) + 1))
with zipfile.ZipFile(os.path.join(out, "lies.gldf"), "w", deflated) as z:
    z.writestr("ldc/lamp.ldt", read(ldt_dir, ldt[0]))
lies = bytearray(open(os.path.join(out, "lies.gldf"), "rb").read())
for signature, at in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
    field = lies.index(signature) + at
    size = int.from_bytes(lies[field:field + 4], "little")
    lies[field:field + 4] = (size - 100).to_bytes(4, "little")
with open(os.path.join(out, "lies.gldf"), "wb") as f:
    f.write(lies)
PY

# compare SET [OPTION...] -- FILE...: each file converted with the options by
# both programs in a directory of its own, under $compare/<side>/SET/.
compare_set() {
  local set=$1 name count=0 options=()
  shift
  while [[ $1 != -- ]]; do
    options+=("$1")
    shift
  done
  shift
  for name in "$@"; do
    count=$((count + 1))
    for side in linux windows; do
      mkdir -p "$compare/$side/$set/$count"
      cp -- "$name" "$compare/$side/$set/$count/"
    done
    (cd "$compare/linux/$set/$count" && rc=0 && timeout 60 "$linux_exe" "${options[@]}" "${name##*/}" \
      >../$count.out 2>../$count.err || rc=$?; echo "$rc" >../$count.status)
    (cd "$compare/windows/$set/$count" && rc=0 &&
      timeout 60 "${wine_run[@]}" "$windows_exe" "${options[@]}" "${name##*/}" \
        >../$count.out 2>../$count.err || rc=$?; echo "$rc" >../$count.status)
  done
  echo "windows corpus: $set, $count files"
}

sh cmake/wine_server.sh start "${wine_tools[@]}"
trap 'sh cmake/wine_server.sh stop "${wine_tools[@]}"; rm -rf -- "$compare"' EXIT
compare_set ldt -- "$corpus_ldt"/*
compare_set ies -- "$corpus_dir"/ies/*
compare_set ldt-lm63-2019 --lm63 2019 -- "$corpus_ldt"/*
compare_set gldf -- "$containers"/*.gldf
if ! diff -r "$compare/linux" "$compare/windows" >"$compare/diff"; then
  head -c 20000 "$compare/diff"
  echo "windows corpus: candorix.exe differs from the Linux program" >&2
  exit 1
fi
echo "windows corpus: candorix.exe under Wine matches the Linux program on every file"
sh cmake/wine_server.sh stop "${wine_tools[@]}"
sh cmake/wine_server.sh check "${wine_tools[@]}" 60
