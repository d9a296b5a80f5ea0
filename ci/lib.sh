# Shared by the ci/*.sh scripts (sourced, never run): installing Debian
# packages, the corpus beside the repository, timing a step. Every script
# sources it after `cd "$(dirname "$0")/.."`, so paths are relative to the
# repository's top.

# Parallel jobs for builds and ctest: CI_JOBS, else the cores this process
# may use (`taskset -c 0,1 ci/x.sh` gives 2).
ci_jobs=${CI_JOBS:-$(nproc)}

# ensure_packages [--no-install-recommends] PACKAGE...: installs those not
# installed yet, updating the package lists once per run at most.
ensure_packages() {
  local p options=() wanted=()
  if [[ ${1-} == --no-install-recommends ]]; then
    options+=("$1")
    shift
  fi
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || wanted+=("$p")
  done
  ((${#wanted[@]})) || return 0
  echo "+ apt-get install ${wanted[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [[ -z ${ci_apt_updated-} ]]; then
    apt-get update -qq
    ci_apt_updated=1
  fi
  # Another apt run holding the lock is waited for, not a failure.
  apt-get install -y -qq -o DPkg::Lock::Timeout=300 "${options[@]}" "${wanted[@]}" >/dev/null
}

# The published EULUMDAT corpus: CANDORIX_CORPUS_DIR (the directory holding
# ldt/), else ../shared/corpus when it is there, else none. Sets corpus_dir
# (empty when there is none) and corpus_ldt.
corpus_dir=${CANDORIX_CORPUS_DIR-}
if [[ -z $corpus_dir && -d ../shared/corpus ]]; then
  corpus_dir=$(cd ../shared/corpus && pwd)
fi
corpus_ldt=${corpus_dir:+$corpus_dir/ldt}
# What to pass to cmake so that the build uses the same corpus.
corpus_cmake=(-DCANDORIX_CORPUS_DIR="$corpus_dir")

# timed NAME COMMAND...: runs the command and adds one line to ci_summary
# with the name, the time it took and how it ended; returns its status.
ci_summary=()
timed() {
  local name=$1 start rc=0
  shift
  start=$(date +%s)
  "$@" || rc=$?
  ci_summary+=("$(printf '%-9s %5ss  %s' "$name" $(($(date +%s) - start)) \
    "$(if ((rc == 0)); then echo ok; else echo "FAILED (status $rc)"; fi)")")
  return "$rc"
}

# run COMMAND...: prints the command, then runs it.
run() {
  echo "+ $*"
  "$@"
}
