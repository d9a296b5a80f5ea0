#!/usr/bin/env bash
# Whole-process times of candorix against the floor program, pair by pair in
# the same hyperfine run: the small, typical and big fixtures and the typical
# and big files in every number shape one process at a time, then a batch of
# typical files converted by parallel workers.
#   bench/whole_process.sh [BUILD_DIR]   (default: build/bench)
# Each file is measured in ROUNDS hyperfine runs of RUNS runs per command, so
# that a change in the machine's load between the two commands of one run
# evens out; the table gives the median over the rounds of each command's
# median and of their ratio. Then paired_runs times the two commands
# alternately, PAIRS pairs, and gives the median of the pairwise ratios with
# their 10th and 90th percentiles: the figure least moved by other work on
# the machine.
# Environment: FIXTURES (the fixtures' names, default all of them),
# ROUNDS (10), RUNS (100), WARMUP (20), PAIRS (1000),
# BATCH_FILES (2000), WORKERS (15), BATCH_ROUNDS (5), BATCH_RUNS (5);
# PREVIOUS, the path of an earlier candorix binary, measures it in the same
# hyperfine runs and against the same floor, on a row of its own.
# OUTPUTS=new removes the outputs before every run (outside the time), so
# that each run creates its output; by default each run replaces the one the
# run before it wrote.
set -euo pipefail
build=$(realpath "${1:-build/bench}")
candorix=$build/app/candorix
floor=$build/bench/floor
paired=$build/bench/paired_runs
fixtures=$build/bench/fixtures
rounds=${ROUNDS:-10}
runs=${RUNS:-100}
warmup=${WARMUP:-20}
pairs=${PAIRS:-1000}
batch_files=${BATCH_FILES:-2000}
workers=${WORKERS:-15}
batch_rounds=${BATCH_ROUNDS:-5}
batch_runs=${BATCH_RUNS:-5}
previous=${PREVIOUS:+$(realpath "$PREVIOUS")}
outputs=${OUTPUTS:-replaced}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'Outputs: %s\n\n' "$outputs" >table.md
# The medians of the two commands of a hyperfine CSV export, in seconds.
medians() { awk -F, 'NR > 1 { printf "%s ", $4 } END { print "" }' "$1"; }
# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '| file | candorix median | floor median | ratio of medians (spread over rounds) | paired ratio (10th to 90th percentile) |\n|---|---|---|---|---|\n' >>table.md
# One table row: name, the column of the program's medians in the rounds
# file, and the program for paired_runs.
row() {
  local label=$1 column=$2 program=$3 ours theirs ratio spread pairedRatio low high
  ours=$(awk -v c="$column" '{ print $c }' "$name.rounds" | median)
  theirs=$(awk '{ print $2 }' "$name.rounds" | median)
  ratio=$(awk -v c="$column" '{ print $c / $2 }' "$name.rounds" | median)
  spread=$(awk -v c="$column" '{ print $c / $2 }' "$name.rounds" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f to %.2f", lo, hi }')
  read -r _ _ pairedRatio low high < <(PAIRED_REMOVE=${remove:+"$name.ies $name.floor"} \
    "$paired" "$pairs" 50 "$program $name.ldt" "$floor $name.ldt $name.floor $size")
  awk -v n="$label" -v a="$ours" -v b="$theirs" -v r="$ratio" -v s="$spread" \
    -v p="$pairedRatio" -v lo="$low" -v hi="$high" \
    'BEGIN { printf "| %s | %.1f µs | %.1f µs | %.2f (%s) | %.2f (%.2f to %.2f) |\n", n, a * 1e6, b * 1e6, r, s, p, lo, hi }' >>table.md
}
remove=
[[ $outputs == new ]] && remove=yes
names=${FIXTURES:-$(echo small typical big typical_{lf,crlf}_{0,1,2,3,4} big_{lf,crlf}_{0,1,2,3,4})}
for name in $names; do
  cp "$fixtures/$name.ldt" .
  "$candorix" "$name.ldt" >/dev/null
  size=$(stat -c %s "$name.ies")
  : >"$name.rounds"
  for ((round = 0; round < rounds; ++round)); do
    hyperfine -N --style basic --warmup "$warmup" -r "$runs" --export-csv "$name.csv" \
      ${remove:+--prepare "rm -f $name.ies $name.floor"} \
      "$candorix $name.ldt" "$floor $name.ldt $name.floor $size" \
      ${previous:+"$previous $name.ldt"} >&2
    medians "$name.csv" >>"$name.rounds"
  done
  row "$name" 1 "$candorix"
  if [[ -n $previous ]]; then row "$name, previous" 3 "$previous"; fi
done

mkdir batch
: >batch/inputs.txt
: >batch/floor.txt
cp "$fixtures/typical.ldt" .
"$candorix" typical.ldt >/dev/null
size=$(stat -c %s typical.ies)
for ((i = 0; i < batch_files; ++i)); do
  cp typical.ldt "batch/t$i.ldt"
  echo "batch/t$i.ldt" >>batch/inputs.txt
  echo "batch/t$i.ldt batch/t$i.floor $size" >>batch/floor.txt
done
"$candorix" batch/t0.ldt >/dev/null
: >batch.rounds
for ((round = 0; round < batch_rounds; ++round)); do
  hyperfine -N --style basic --warmup 2 -r "$batch_runs" --export-csv batch.csv \
    "xargs -P $workers -n 1 -a batch/inputs.txt $candorix" \
    "xargs -P $workers -n 3 -a batch/floor.txt $floor" \
    ${previous:+"xargs -P $workers -n 1 -a batch/inputs.txt $previous"} >&2
  medians batch.csv >>batch.rounds
done
batch_row() {
  local label=$1 column=$2 ours theirs ratio
  ours=$(awk -v c="$column" '{ print $c }' batch.rounds | median)
  theirs=$(awk '{ print $2 }' batch.rounds | median)
  ratio=$(awk -v c="$column" '{ print $2 / $c }' batch.rounds | median)
  awk -v l="$label" -v f="$batch_files" -v w="$workers" -v a="$ours" -v b="$theirs" -v r="$ratio" \
    'BEGIN { printf "| batch%s: %d typical files, %d workers | %.0f files/s | %.0f files/s | %.2f (files per second, ours / floor) | |\n", l, f, w, f / a, f / b, r }' >>table.md
}
batch_row "" 1
if [[ -n $previous ]]; then batch_row ", previous" 3; fi
cat table.md
