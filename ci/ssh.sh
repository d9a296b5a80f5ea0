#!/usr/bin/env bash
# GNU parallel over ssh, as docs/scale.md tells it: an sshd of our own on the
# loopback address (its own configuration, host key and a throw-away client
# key in a temporary directory, a high port) plays two machines that share a
# file system. Through it the release build's program converts a copy of the
# published corpus (or, without it, the example and a few broken files), and
# the outputs, the messages and the failures must be those of a local run. An
# interrupted run must leave every output whole and no temporary file, and a
# second run must then complete the collection.
set -euo pipefail
cd "$(dirname "$0")/.."

source ci/lib.sh
ensure_packages openssh-server openssh-client parallel

program=$PWD/build/release/app/candorix
if [[ ! -x $program ]]; then
  cmake --preset release >/dev/null && cmake --build --preset release -j"$ci_jobs" --target candorix_cli
fi

work=$(mktemp -d)
sshd_pid=
cleanup() {
  [[ -n $sshd_pid ]] && kill "$sshd_pid" 2>/dev/null || true
  rm -rf -- "$work"
}
trap cleanup EXIT

# The inputs: ten copies of the corpus under other names, so that the runs
# last long enough to be interrupted; without the corpus, enough copies of
# three files for several batches of 64, so that both machines take some.
mkdir "$work/inputs"
copies=10
if [[ -d ../shared/corpus/ldt ]]; then
  sources=(../shared/corpus/ldt/*)
else
  copies=100
  sources=(examples/linea1200.ldt)
  head -c 3000 examples/linea1200.ldt >"$work/cut.ldt"
  printf '' >"$work/empty.ldt"
  sources+=("$work/cut.ldt" "$work/empty.ldt")
fi
for ((copy = 0; copy < copies; copy++)); do
  for f in "${sources[@]}"; do cp -- "$f" "$work/inputs/c${copy}_${f##*/}"; done
done
(cd "$work/inputs" && LC_ALL=C ls) >"$work/list"

# The local run every other run is compared with.
cp -r "$work/inputs" "$work/local"
(cd "$work/local" && while IFS= read -r f; do
  rc=0
  "$program" "$f" >>../local.out 2>>../local.err || rc=$?
  echo "$rc" >>../local.status
done <../list)

# The sshd: root logs in with the client key only.
mkdir -p /run/sshd  # its privilege separation directory
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"
echo "candorix-loopback $(cat "$work/host_key.pub")" >"$work/known_hosts"
for attempt in 1 2 3 4 5; do
  port=$((40000 + RANDOM % 20000))
  cat >"$work/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PidFile none
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 64
MaxSessions 64
EOF
  cat >"$work/ssh_config" <<EOF
Host node1 node2
  HostName 127.0.0.1
  Port $port
  User root
  IdentityFile $work/client_key
  IdentitiesOnly yes
  HostKeyAlias candorix-loopback
  UserKnownHostsFile $work/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
EOF
  /usr/sbin/sshd -D -f "$work/sshd_config" -E "$work/sshd.log" &
  sshd_pid=$!
  for ((i = 0; i < 50; i++)); do
    ssh -F "$work/ssh_config" node1 true 2>/dev/null && break 2
    kill -0 "$sshd_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$sshd_pid" 2>/dev/null || true
  wait "$sshd_pid" 2>/dev/null || true
  sshd_pid=
done
if [[ -z $sshd_pid ]]; then
  cat "$work/sshd.log" >&2
  echo "ssh: no sshd on the loopback address" >&2
  exit 1
fi

# The recipe of docs/scale.md: NUL-separated names, batches of 64 files, 4
# jobs on each machine, run in the same directory as here; --keep-order only
# so that the messages can be compared.
export HOME=$work/home  # parallel keeps its own files under $HOME/.parallel
mkdir "$HOME"
tr '\n' '\0' <"$work/list" >"$work/list0"
remote_convert() {
  parallel --will-cite --ssh "ssh -F $work/ssh_config" -0 -S 4/node1,4/node2 --wd . -n 64 "$@" \
    "st=0; for f in {}; do $program \"\$f\" || st=1; done; exit \$st"
}

cp -r "$work/inputs" "$work/remote"
rc=0
start=$(date +%s%N)
(cd "$work/remote" && remote_convert --keep-order --joblog ../joblog <../list0 \
  >../remote.out 2>../remote.err) || rc=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
# Each failed batch counts once in parallel's status.
failed_batches=$(awk '{ b = int((NR - 1) / 64) } $1 != 0 { f[b] = 1 } END { print length(f) }' \
  "$work/local.status")
failures=0
check() {  # check DESCRIPTION COMMAND...: counts a failure when the command fails
  local what=$1
  shift
  if "$@"; then echo "ssh: $what"; else echo "ssh: FAILED: $what" >&2; failures=$((failures + 1)); fi
}
check "$(wc -l <"$work/list") files in $elapsed_ms ms: the status counts the $failed_batches batches with a refusal" \
  test "$rc" -eq "$failed_batches"
check "standard output as in the local run" cmp "$work/local.out" "$work/remote.out"
# The remote shell runs the user's start-up files first (bash reads ~/.bashrc
# under sshd), which may write lines of their own, such as a version
# manager's: only the program's reason lines are compared, the others shown.
grep -v '^candorix: ' "$work/remote.err" | sed 's/^/ssh: the remote shell wrote: /' | head -5 || true
grep '^candorix: ' "$work/remote.err" >"$work/remote.reasons" || true
check "standard error as in the local run" cmp "$work/local.err" "$work/remote.reasons"
check "every output byte for byte as in the local run" diff -r "$work/local" "$work/remote"
check "both machines took batches" \
  test "$(awk 'NR > 1 { print $2 }' "$work/joblog" | sort -u | tr '\n' ' ')" = "node1 node2 "

# Interrupted: every output already holds other bytes; one file per job so
# that the run takes seconds, stopped (SIGTERM, as a scheduler or ^C would)
# half a second after the first output is replaced. parallel then stops the
# remote jobs with SIGTERM, which makes the program remove the file it is
# writing.
cp -r "$work/inputs" "$work/stopped"
(cd "$work/local" && LC_ALL=C find . -type f ! -name '*.ldt' ! -name '*.LDT' | sort) >"$work/outputs"
(cd "$work/stopped" && while IFS= read -r f; do printf 'old\r\n' >"$f"; done <../outputs)
start=$(date +%s%N)
(cd "$work/stopped" && exec parallel --will-cite --ssh "ssh -F $work/ssh_config" -S 4/node1,4/node2 --wd . \
  "$program {}" <../list >/dev/null 2>&1) &
runner=$!
first=$(head -n 1 "$work/outputs")
for ((i = 0; i < 600; i++)); do
  [[ $(head -c 3 "$work/stopped/$first") != old ]] && break
  sleep 0.01
done
sleep 0.5
kill -TERM "$runner"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
rc=0
wait "$runner" || rc=$?
left=yes
for ((i = 0; i < 100; i++)); do  # the remote jobs end after the ssh sessions
  pgrep -f -- "$program" >/dev/null || { left=no; break; }
  sleep 0.1
done
old=0 new=0 damaged=0
while IFS= read -r f; do
  if [[ $(cat "$work/stopped/$f") == $'old\r' ]]; then
    old=$((old + 1))
  elif cmp -s "$work/local/$f" "$work/stopped/$f"; then
    new=$((new + 1))
  else
    damaged=$((damaged + 1))
    echo "ssh: $f holds neither its old bytes nor the conversion" >&2
  fi
done <"$work/outputs"
check "one file per job, stopped after $elapsed_ms ms: $new outputs replaced, $old left, status $rc" \
  test "$new" -gt 0 -a "$old" -gt 0 -a "$rc" -ne 0
check "after the interrupt every output whole: $damaged damaged" test "$damaged" -eq 0
check "no remote program still running" test "$left" = no
check "no temporary file left" test -z "$(find "$work/stopped" -name '*.tmp')"
rc=0
(cd "$work/stopped" && remote_convert <../list0 >/dev/null 2>&1) || rc=$?
check "run again, the collection is complete" diff -r "$work/local" "$work/stopped"

((failures == 0)) || exit 1
echo "ssh: parallel over ssh converts as the program does locally"
