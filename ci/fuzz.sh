#!/usr/bin/env bash
# Fuzzing: each libFuzzer target for a minute (FUZZ_SECONDS) under ASan and
# UBSan, seeded with the committed seeds, the saved regressions and the
# corpus when there is one. A crash or a failed check fails CI; the input
# that caused it is kept under build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
source ci/lib.sh

ensure_packages cmake make libminizip-dev pkg-config
# The clang the fuzz preset takes, by cmake/find_clang.cmake's own list.
if ! fuzz_cxx=$(cmake -P cmake/find_clang.cmake 2>/dev/null); then
  ensure_packages clang
  fuzz_cxx=$(cmake -P cmake/find_clang.cmake)
fi
ensure_packages "libclang-rt-$("$fuzz_cxx" -dumpversion | cut -d. -f1)-dev"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$ci_jobs"
mkdir -p build/fuzz/artifacts
# The targets write a file or more per input: a memory file system is faster.
fuzz_tmp=${TMPDIR:-/tmp}
[[ -d /dev/shm && -w /dev/shm ]] && fuzz_tmp=/dev/shm
for target in read_fuzzer convert_fuzzer program_fuzzer c_interface_fuzzer lm63_fuzzer gldf_fuzzer; do
  # The EULUMDAT targets take the EULUMDAT seeds and corpus, the LM-63
  # reader and the containers their own; all of them the regressions.
  if [[ $target == gldf_fuzzer ]]; then
    fuzz_seeds=(fuzz/gldf_seeds fuzz/regressions)
    fuzz_dict=fuzz/gldf.dict
  elif [[ $target == lm63_fuzzer ]]; then
    fuzz_seeds=(fuzz/lm63_seeds fuzz/regressions)
    [[ -n $corpus_dir && -d $corpus_dir/ies ]] && fuzz_seeds+=("$corpus_dir/ies")
    fuzz_dict=fuzz/lm63.dict
  else
    fuzz_seeds=(fuzz/seeds fuzz/regressions)
    [[ -n $corpus_ldt ]] && fuzz_seeds+=("$corpus_ldt")
    fuzz_dict=fuzz/eulumdat.dict
  fi
  new_inputs=$(mktemp -d) # new inputs go here, never into the committed seeds
  echo "+ $target for ${FUZZ_SECONDS:-60} s"
  # The run's log is shown whole only when it fails; otherwise its summary.
  log=build/fuzz/artifacts/$target.log
  if ! TMPDIR=$fuzz_tmp build/fuzz/fuzz/$target -max_total_time="${FUZZ_SECONDS:-60}" -max_len=16384 \
    -timeout=10 -print_final_stats=1 -dict="$fuzz_dict" -artifact_prefix="build/fuzz/artifacts/$target-" \
    "$new_inputs" "${fuzz_seeds[@]}" >"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
  grep -E '^(Done|stat::)|^#[0-9]+[[:space:]]+DONE' "$log" || true
  rm -rf -- "$new_inputs"
done
