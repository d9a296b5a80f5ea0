#!/usr/bin/env bash
# The Debian package, as a packager and a user meet it, in clean Debian roots
# made with debootstrap (bookworm, minbase, from the Debian archive):
#  1. a build root with only cmake, g++, make and git: configuring the deb
#     preset must fail naming file and dpkg-shlibdeps; with file, naming
#     dpkg-shlibdeps only; with dpkg-dev (docs/packaging.md's apt-get
#     line) it builds the package and its -dbgsym package, twice, from two
#     clones of the commit in different directories: the .debs must be the
#     same bytes;
#  2. the package's Depends name minizip's library (libminizip1); lintian on
#     the packages: no error, no hardening warning;
#  3. the release build's program is static (file and ldd say so) and reads
#     a GLDF container, so minizip is inside it;
#  4. a second clean root: `apt-get install ./candorix_*.deb` with its
#     dbgsym (which brings libminizip1), the program converts the example and
#     the example in a GLDF container as the release build does,
#     `man candorix` shows the page, a C and a C++ program built with
#     pkg-config and with CMake's find_package (neither with minizip's
#     headers at hand) convert through the installed library, the debug symbols
#     are found by build ID, and `apt-get purge --autoremove` leaves no file
#     behind.
# The base root and the downloaded packages are cached in build/debootstrap/
# (delete it to start over).
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
suite=bookworm
cache=build/debootstrap
ensure_packages debootstrap cmake g++ make git lintian libgtest-dev libgmock-dev pkg-config python3 file

# docs/packaging.md's line for building the package, exactly as written there.
build_line=$(grep -m1 -o 'apt-get install [^`]*dpkg-dev[^`]*' docs/packaging.md) ||
  { echo "packages: docs/packaging.md shows no apt-get line for building the package" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# The minimal root, made once and kept as a tarball.
base=$cache/$suite-minbase.tar
if [[ ! -f $base ]]; then
  mkdir -p "$cache"
  start=$(date +%s)
  run debootstrap --variant=minbase "$suite" "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { cat "$work/debootstrap.log"; exit 1; }
  tar -C "$work/base" -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf -- "$work/base"
  echo "packages: debootstrap $suite in $(($(date +%s) - start)) s, cached in $base"
fi

# new_root DIR: a fresh copy of the base root.
new_root() {
  mkdir -p "$1"
  tar -C "$1" -xf "$base"
  cp /etc/resolv.conf "$1/etc/resolv.conf"
}
# in_root DIR SCRIPT: runs the shell script as root in DIR, with /proc and
# /dev mounted in a mount namespace of its own (gone when it ends), and an
# environment of its own. The roots share one cache of downloaded packages,
# kept in build/debootstrap/archives/ for the next run.
mkdir -p "$cache/archives/partial"
archives=$(cd "$cache/archives" && pwd)
in_root() {
  unshare --mount --fork sh -ec 'mount -t proc proc "$1/proc"; mount --rbind /dev "$1/dev"
    mount --bind "$3" "$1/var/cache/apt/archives"
    exec chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive sh -ec "$2"' sh "$1" "$2" "$archives"
}

start=$(date +%s)
build=$work/build
new_root "$build"
git bundle create -q "$build/root/candorix.bundle" HEAD
in_root "$build" 'apt-get update -qq && apt-get install -y -qq --no-install-recommends cmake g++ make git >/dev/null
  git -c advice.detachedHead=false clone -q /root/candorix.bundle /src/a'
# configure_fails ROOT EXPECTED MISSING: configuring the deb preset fails
# with a message naming what is missing (and only that).
configure_fails() {
  local log=$work/configure.log
  if in_root "$build" 'cd /src/a && cmake --preset deb' >"$log" 2>&1; then
    echo "packages: the deb preset configured without $2" >&2
    exit 1
  fi
  # CMake wraps its messages: the words are compared with the lines joined.
  tr -s ' \n' '  ' <"$log" | grep -q "needs $2, not found" || { cat "$log"; echo "packages: no clear message for $2" >&2; exit 1; }
  echo "packages: without $2, configuring the deb preset fails saying so"
}
configure_fails "$build" "file, dpkg-shlibdeps, dpkg-buildflags"
in_root "$build" 'apt-get install -y -qq --no-install-recommends file >/dev/null'
configure_fails "$build" "dpkg-shlibdeps, dpkg-buildflags"
in_root "$build" "$build_line -y -qq >/dev/null"
# Two clones of the commit in two directories, each built as the docs say.
in_root "$build" "git -c advice.detachedHead=false clone -q /root/candorix.bundle /src/second-clone
  for src in /src/a /src/second-clone; do
    cd \$src && cmake --preset deb >/dev/null && cmake --build --preset deb -j$ci_jobs >/dev/null &&
      cpack --preset deb >/dev/null
  done"
debs=()
for name in "$build"/src/a/build/deb/*.deb; do
  name=${name##*/}
  cmp "$build/src/a/build/deb/$name" "$build/src/second-clone/build/deb/$name"
  cp "$build/src/a/build/deb/$name" "$work/"
  debs+=("$work/$name")
done
((${#debs[@]} == 2)) || { echo "packages: expected candorix and candorix-dbgsym, got ${debs[*]##*/}" >&2; exit 1; }
echo "packages: ${debs[*]##*/} built in a clean root in $(($(date +%s) - start)) s, the same bytes from two clones"
rm -rf -- "$build"

# The shared library reads containers with Debian's minizip, so the package
# must bring it (dpkg-shlibdeps finds it from the library's NEEDED entries).
depends=$(dpkg-deb -f "$work"/candorix_*.deb Depends)
echo "packages: Depends: $depends"
grep -Eq '(^|, )libminizip1( |,|$)' <<<"$depends" ||
  { echo "packages: the package's Depends lack libminizip1" >&2; exit 1; }

echo "+ lintian ${debs[*]##*/}"
lintian --fail-on error "${debs[@]}" | tee "$work/lintian.log"
if grep -q 'hardening' "$work/lintian.log"; then
  echo "packages: lintian reports missing hardening" >&2
  exit 1
fi

# The program as the release build makes it, for the expected output.
cmake --preset release "${corpus_cmake[@]}" >/dev/null
cmake --build --preset release -j"$ci_jobs" --target candorix_cli >/dev/null
mkdir "$work/expected"
cp examples/linea1200.ldt "$work/expected/"
(cd "$work/expected" && "$OLDPWD/build/release/app/candorix" linea1200.ldt >/dev/null)

# The example as the one member of a GLDF container, in a folder as GLDF
# lays it out. Its output is the example's as a file at the member's path
# (product.gldf/ldc/linea1200.ldt), which the output's [OTHER] line names.
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[2], "ldc/linea1200.ldt")' "$work/product.gldf" examples/linea1200.ldt
mkdir -p "$work/expected/member/product.gldf/ldc"
cp examples/linea1200.ldt "$work/expected/member/product.gldf/ldc/"
(cd "$work/expected/member" && "$OLDPWD/build/release/app/candorix" product.gldf/ldc/linea1200.ldt >/dev/null)
expected_member=$work/expected/member/product.gldf/ldc/linea1200.ies
# converted_gldf DIR PROGRAM: PROGRAM converts DIR/product.gldf, and the one
# LM-63 file it writes beside it is the member's.
converted_gldf() {
  local outputs
  (cd "$1" && "$2" product.gldf >/dev/null) && outputs=("$1"/*.ies) && ((${#outputs[@]} == 1)) &&
    cmp "${outputs[0]}" "$expected_member" ||
    { echo "packages: $2 did not convert the container's member as the file" >&2; exit 1; }
}
# The default build's program is static where the system links one, and
# minizip is inside it.
static_program=build/release/app/candorix
static_ldd=$(ldd "$static_program" 2>&1 || true)
if ! file -b "$static_program" | grep -q 'statically linked' ||
  ! grep -Eq 'not a dynamic executable|statically linked' <<<"$static_ldd"; then
  file "$static_program" >&2
  echo "$static_ldd" >&2
  echo "packages: the release build's program is not static" >&2
  exit 1
fi
mkdir "$work/static"
cp "$work/product.gldf" "$work/static/"
converted_gldf "$work/static" "$PWD/$static_program"
echo "packages: the release build's program is statically linked and reads GLDF"

start=$(date +%s)
user=$work/user
new_root "$user"
mkdir "$user/check"
cp "${debs[@]}" tests/consumer/cpp_consumer.cc tests/consumer/c_consumer.c examples/linea1200.ldt "$user/check/"
mkdir "$user/check/consumer"
cp tests/consumer/CMakeLists.txt tests/consumer/candorix.cmake tests/consumer/cpp_consumer.cc \
  tests/consumer/c_consumer.c "$user/check/consumer/"
mkdir "$user/check/gldf"
cp "$work/product.gldf" "$user/check/gldf/"
cp "$expected_member" "$user/check/member.ies"
cp "$work/expected/linea1200.ies" "$user/check/" # what the consumers compare with
# Every file and its size, but for what changes by itself (package lists,
# caches, logs, dpkg's own records) and what the check itself writes.
snapshot='find / -xdev \( -path /proc -o -path /dev -o -path /tmp -o -path /run -o -path /check \
  -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \) -prune \
  -o -printf "%p %y %s\n" | sort; ls /var/lib/dpkg/info'
in_root "$user" "apt-get update -qq && apt-get install -y -qq --no-install-recommends man-db pkg-config g++ cmake make >/dev/null
  { $snapshot; } >/tmp/before
  cd /check && apt-get install -y -qq ./candorix_*.deb ./candorix-dbgsym_*.deb >/dev/null
  mkdir run && cp linea1200.ldt run/ && (cd run && candorix linea1200.ldt) | grep -qx 'IESNA file linea1200.ies written'
  cmp run/linea1200.ies linea1200.ies
  (cd gldf && candorix product.gldf >/dev/null)
  test \$(ls gldf/*.ies | wc -l) = 1
  cmp gldf/*.ies member.ies
  man -w candorix && man candorix 2>/dev/null | grep -q EULUMDAT
  c++ -std=c++17 -o cpp_consumer cpp_consumer.cc \$(pkg-config --cflags --libs candorix)
  cc -o c_consumer c_consumer.c \$(pkg-config --cflags --libs candorix)
  ./cpp_consumer linea1200.ldt linea1200.ldt linea1200.ies && ./c_consumer linea1200.ldt linea1200.ldt linea1200.ies
  cmake -S consumer -B /tmp/consumer -DCANDORIX_CONSUME=find_package >/dev/null
  cmake --build /tmp/consumer >/dev/null
  /tmp/consumer/cpp_consumer linea1200.ldt linea1200.ldt linea1200.ies
  /tmp/consumer/c_consumer linea1200.ldt linea1200.ldt linea1200.ies
  id=\$(readelf -n /usr/bin/candorix | sed -n 's/.*Build ID: //p')
  test -s /usr/lib/debug/.build-id/\$(echo \$id | cut -c1-2)/\$(echo \$id | cut -c3-).debug
  apt-get purge -y -qq --autoremove candorix candorix-dbgsym >/dev/null
  { $snapshot; } >/tmp/after
  diff /tmp/before /tmp/after"
echo "packages: installed in a clean root with libminizip1, converted a file and a container, man page, pkg-config and find_package consumers, debug symbols, purged without a trace, in $(($(date +%s) - start)) s"
