#!/usr/bin/env bash
# Instructions executed by the whole candorix process on each fixture, as
# counted by callgrind: a figure that is the same on any machine. Beside it,
# the instructions of ParsePlainRealLines (the reader's loop over a table's
# lines, with what it calls) per angle and intensity of the file.
#   bench/instructions.sh [BUILD_DIR]   (default: build/bench)
# PREVIOUS, the path of an earlier candorix binary, is counted on the same
# files, in columns of its own.
set -euo pipefail
build=$(realpath "${1:-build/bench}")
previous=${PREVIOUS:+$(realpath "$PREVIOUS")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Prints the whole run's instructions and ParsePlainRealLines' per value of
# PROGRAM on FILE, whose values are its lines after the first 42.
count() {
  local program=$1 file=$2 total lines values
  valgrind --tool=callgrind --callgrind-out-file=out.cg "$program" "$file" >/dev/null 2>&1
  total=$(sed -n 's/^summary: //p; s/^totals: //p' out.cg | head -n 1)
  lines=$(callgrind_annotate --inclusive=yes --threshold=100 out.cg 2>/dev/null |
    awk '/ParsePlainRealLines/ { gsub(",", "", $1); print $1; exit }')
  values=$(($(wc -l <"$file") - 42))
  awk -v t="$total" -v l="${lines:-0}" -v v="$values" 'BEGIN { printf "%d | %.1f", t, l / v }'
}
header='| file | instructions | ParsePlainRealLines per value |'
rule='|---|---|---|'
if [[ -n $previous ]]; then
  header+=' previous: instructions | previous: per value |'
  rule+='---|---|'
fi
echo "$header"
echo "$rule"
fixtures=$build/bench/fixtures
for name in small typical big typical_{lf,crlf}_{0,1,2,3,4} big_{lf,crlf}_{0,1,2,3,4}; do
  cp "$fixtures/$name.ldt" .
  row="| $name | $(count "$build/app/candorix" "$name.ldt") |"
  if [[ -n $previous ]]; then row+=" $(count "$previous" "$name.ldt") |"; fi
  echo "$row"
done
