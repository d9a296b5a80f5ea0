#!/usr/bin/env bash
# Every file of the published corpus (CANDORIX_CORPUS_DIR, by default
# ../shared/corpus), its EULUMDAT half (ldt/) with the default edition and
# with --lm63=2019 and its LM-63 half (ies/), through the release and the
# sanitized program. Each file either converts (status 0, only "IESNA file
# ... written" lines for an EULUMDAT input, one "EULUMDAT file ... written"
# line for an LM-63 one, each file there, and on standard error nothing but
# the notes of an LM-63 input, "candorix: <path>: ...") or is refused
# (status 1, exactly "Could not read file <path>", and on standard error
# one line "candorix: <path>:..." saying why, after an LM-63 input's notes).
# The two programs must then agree on every status, message and output
# byte. Anything else fails: a crash, a sanitizer report, a hang past the
# timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

if [[ -z $corpus_ldt ]]; then
  echo "corpus: no corpus (set CANDORIX_CORPUS_DIR): nothing to convert"
  exit 0
fi
ensure_packages cmake g++ make libgtest-dev libgmock-dev pkg-config python3 libminizip-dev
for preset in release sanitize; do
  cmake --preset "$preset" "${corpus_cmake[@]}" >/dev/null
  cmake --build --preset "$preset" -j"$ci_jobs" --target candorix_cli
done

results=$(mktemp -d)
trap 'rm -rf -- "$results"' EXIT

# convert_corpus BINARY FOLDER KIND RESULT [OPTION...]: converts a copy of
# each file of FOLDER in the directory RESULT, named relative to it, with
# BINARY and the options; KIND is the outputs' ("IESNA" or "EULUMDAT").
# RESULT keeps the copies, the outputs and each file's status and messages
# (.<name>.status, .out, .err) for the comparison of the two programs.
convert_corpus() {
  local binary=$1 folder=$2 kind=$3 work=$4 failures=0 count=0 name rc
  shift 4
  binary=$(realpath "$binary")
  mkdir -p "$work"
  cp -- "$folder"/* "$work"/
  for name in "$folder"/*; do
    name=${name##*/}
    count=$((count + 1))
    rc=0
    (cd "$work" && timeout 20 "$binary" "$@" -- "$name" >".$name.out" 2>".$name.err") || rc=$?
    echo "$rc" >"$work/.$name.status"
    if check_outcome "$work" "$name" "$kind" "$rc"; then
      continue
    fi
    echo "corpus: $binary${*:+ $*} $folder/$name: status $rc" >&2
    cat "$work/.$name.out" "$work/.$name.err" >&2
    failures=$((failures + 1))
  done
  echo "corpus: $count files of $folder through $binary${*:+ $*}, $failures unexpected"
  ((failures == 0))
}

# check_outcome WORK NAME KIND STATUS: whether the messages of NAME's
# conversion in WORK have one of the two shapes above.
check_outcome() {
  local work=$1 name=$2 kind=$3 rc=$4 out err notes
  out=$work/.$name.out
  err=$work/.$name.err
  # The lines of standard error before its last, each a note of the input.
  notes=$(head -n -1 "$err" | grep -cvF "candorix: $name: " || true)
  if ((rc == 1)) && printf 'Could not read file %s\n' "$name" | cmp -s - "$out" &&
    [[ -z $(tail -c 1 "$err") ]] && [[ $(tail -n 1 "$err") == "candorix: $name:"* ]] &&
    ((notes == 0)); then
    return 0 # refused, with one line on standard error saying why
  fi
  ((rc == 0)) || return 1
  if [[ $kind == EULUMDAT ]]; then
    [[ $(wc -l <"$out") == 1 ]] || return 1
    [[ -z $(grep -vF "candorix: $name: " "$err") ]] || return 1
  else
    [[ ! -s $err ]] || return 1
  fi
  ! grep -qvx "$kind file .* written" "$out" && [[ -z $(tail -c 1 "$out") ]] &&
    sed -n "s/^$kind file \\(.*\\) written\$/\\1/p" "$out" |
    while IFS= read -r written; do [[ -f $work/$written ]] || exit 1; done
}

status=0
for build in release sanitize; do
  binary=build/$build/app/candorix
  convert_corpus "$binary" "$corpus_ldt" IESNA "$results/$build/ldt" || status=1
  convert_corpus "$binary" "$corpus_ldt" IESNA "$results/$build/ldt-2019" --lm63=2019 || status=1
  if [[ -d $corpus_dir/ies ]]; then
    convert_corpus "$binary" "$corpus_dir/ies" EULUMDAT "$results/$build/ies" || status=1
  fi
done
# The same statuses, messages and outputs from both programs.
if diff -r "$results/release" "$results/sanitize" >&2; then
  echo "corpus: the release and the sanitized program agree on every file"
else
  echo "corpus: the release and the sanitized program differ (above)" >&2
  status=1
fi
exit "$status"
