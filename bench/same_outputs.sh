#!/usr/bin/env bash
# Converts every .ldt and .ies file (any case) in the given directories with two candorix
# binaries and compares what they produce byte for byte: every output file,
# the standard output and the exit status.
#   bench/same_outputs.sh OLD_BINARY NEW_BINARY DIR...
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
shopt -s nocaseglob
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=0
outputs=0
differ=0
for dir in "$@"; do
  for input in "$dir"/*.ldt "$dir"/*.ies; do
    [[ -e "$input" ]] || continue
    name=$(basename "$input")
    for side in old new; do
      rm -rf "${work:?}/$side"
      mkdir "$work/$side"
      cp "$input" "$work/$side/$name"
      binary=$old
      [[ $side == new ]] && binary=$new
      status=0
      (cd "$work/$side" && "$binary" "$name" >stdout.txt 2>stderr.txt) || status=$?
      echo "$status" >"$work/$side/status.txt"
    done
    files=$((files + 1))
    if ! diff -q <(cd "$work/old" && ls) <(cd "$work/new" && ls) >/dev/null; then
      echo "DIFFERENT FILE SET: $input"
      differ=$((differ + 1))
      continue
    fi
    for produced in "$work"/old/*; do
      base=$(basename "$produced")
      case $base in stdout.txt | stderr.txt | status.txt | "$name") ;; *) outputs=$((outputs + 1)) ;; esac
      if ! cmp -s "$produced" "$work/new/$base"; then
        echo "DIFFERENT: $input -> $base"
        differ=$((differ + 1))
      fi
    done
  done
done
echo "$files inputs, $outputs output files, $differ differences"
[[ $differ -eq 0 ]]
