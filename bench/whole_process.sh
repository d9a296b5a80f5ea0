#!/usr/bin/env bash
# Whole-process times of candorix against the floor program, pair by pair in
# the same hyperfine run: the small, typical and big fixtures one process at a
# time, then a batch of typical files converted by parallel workers.
#   bench/whole_process.sh [BUILD_DIR]   (default: build/bench)
# Environment: RUNS (1000), WARMUP (50), BATCH_FILES (2000), WORKERS (15),
# BATCH_RUNS (20).
set -euo pipefail
build=$(realpath "${1:-build/bench}")
candorix=$build/app/candorix
floor=$build/bench/floor
fixtures=$build/bench/fixtures
runs=${RUNS:-1000}
warmup=${WARMUP:-50}
batch_files=${BATCH_FILES:-2000}
workers=${WORKERS:-15}
batch_runs=${BATCH_RUNS:-20}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The median of each command in a hyperfine CSV export, in seconds.
medians() { awk -F, 'NR > 1 { print $4 }' "$1"; }

printf '| file | candorix median | floor median | ratio |\n|---|---|---|---|\n' >table.md
for name in small typical big; do
  cp "$fixtures/$name.ldt" .
  "$candorix" "$name.ldt" >/dev/null
  size=$(stat -c %s "$name.ies")
  hyperfine -N --style basic --warmup "$warmup" -r "$runs" --export-csv "$name.csv" \
    "$candorix $name.ldt" "$floor $name.ldt $name.floor $size" >&2
  read -r ours theirs < <(medians "$name.csv" | paste -sd' ')
  awk -v n="$name" -v a="$ours" -v b="$theirs" \
    'BEGIN { printf "| %s | %.1f µs | %.1f µs | %.2f |\n", n, a * 1e6, b * 1e6, a / b }' >>table.md
done

mkdir batch
: >batch/inputs.txt
: >batch/floor.txt
size=$(stat -c %s typical.ies)
for ((i = 0; i < batch_files; ++i)); do
  cp typical.ldt "batch/t$i.ldt"
  echo "batch/t$i.ldt" >>batch/inputs.txt
  echo "batch/t$i.ldt batch/t$i.floor $size" >>batch/floor.txt
done
hyperfine -N --style basic --warmup 3 -r "$batch_runs" --export-csv batch.csv \
  "xargs -P $workers -n 1 -a batch/inputs.txt $candorix" \
  "xargs -P $workers -n 3 -a batch/floor.txt $floor" >&2
read -r ours theirs < <(medians batch.csv | paste -sd' ')
awk -v f="$batch_files" -v w="$workers" -v a="$ours" -v b="$theirs" \
  'BEGIN { printf "| batch of %d typical, %d workers | %.0f files/s | %.0f files/s | %.2f (files/s, ours / floor) |\n", f, w, f / a, f / b, b / a }' >>table.md
cat table.md
