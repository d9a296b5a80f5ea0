#!/usr/bin/env bash
# Every file of the published EULUMDAT corpus (CANDORIX_CORPUS_DIR, by default
# ../shared/corpus) either converts (status 0, only "IESNA file ... written"
# lines, each file there) or is refused (status 1, exactly "Could not read
# file <path>", and one line "candorix: <path>:..." on standard error saying
# why), through the release and the sanitized program. Anything else fails:
# a crash, a sanitizer report, a hang past the timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

if [[ -z $corpus_ldt ]]; then
  echo "corpus: no corpus (set CANDORIX_CORPUS_DIR): nothing to convert"
  exit 0
fi
ensure_packages cmake g++ make libgtest-dev libgmock-dev pkg-config python3
for preset in release sanitize; do
  cmake --preset "$preset" "${corpus_cmake[@]}" >/dev/null
  cmake --build --preset "$preset" -j"$ci_jobs" --target candorix_cli
done

convert_corpus() {
  local binary=$1 work failures=0 count=0 name f rc
  work=$(mktemp -d)
  cp -- "$corpus_ldt"/* "$work"/
  for name in "$corpus_ldt"/*; do
    f=$work/${name##*/}
    count=$((count + 1))
    rc=0
    timeout 20 "$binary" "$f" >"$work/.out" 2>"$work/.err" || rc=$?
    if ((rc == 1)) && printf 'Could not read file %s\n' "$f" | cmp -s - "$work/.out" &&
      (($(wc -l <"$work/.err") == 1)) && [[ $(<"$work/.err") == "candorix: $f:"* ]]; then
      continue # refused, with one line on standard error saying why
    elif [[ -s $work/.err ]]; then
      :
    elif ((rc == 0)) && ! grep -qvx 'IESNA file .* written' "$work/.out" &&
      [[ -z $(tail -c 1 "$work/.out") ]] &&
      sed -n 's/^IESNA file \(.*\) written$/\1/p' "$work/.out" |
      while IFS= read -r written; do [[ -f $written ]] || exit 1; done; then
      continue
    fi
    echo "corpus: $binary $f: status $rc" >&2
    cat "$work/.out" "$work/.err" >&2
    failures=$((failures + 1))
  done
  echo "corpus: $count files through $binary, $failures unexpected"
  rm -rf -- "$work"
  ((failures == 0))
}
convert_corpus build/release/app/candorix
convert_corpus build/sanitize/app/candorix
