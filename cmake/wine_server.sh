#!/bin/sh
# The Wine server of a prefix, held for a whole test suite:
#   wine_server.sh start WINE WINESERVER PREFIX
#   wine_server.sh stop  WINE WINESERVER PREFIX
#   wine_server.sh check WINE WINESERVER PREFIX [SECONDS]
# start: one server that stays until stopped (any server left from before is
# ended first), and Wine's background services started with their output to
# /dev/null; every wine_run.sh run then talks to that one server. A server
# that exits between two runs can reset the next run's connection under load.
# stop: ends the server and every Wine process of the prefix.
# check: waits up to SECONDS (60) for no process of the prefix to be left,
# and fails naming those that are.
set -eu
action=$1
wine=$2
server=$3
WINEPREFIX=$4
WINEDEBUG=-all
WINEDLLOVERRIDES=mscoree,mshtml=d
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# The prefix's processes: the server runs in its directory
# server-<device>-<inode> (of the prefix) under /tmp (/tmp/.wine-<uid>/ or
# /tmp/wine-XXXXXX/, by Wine's version), and every process started for the
# prefix carries WINEPREFIX in its environment.
prefix_processes() {
  server_dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
  for p in /proc/[0-9]*; do
    [ "$p" = "/proc/$$" ] && continue
    cwd=$(readlink "$p/cwd" 2>/dev/null) || cwd=
    if case $cwd in /tmp/*/"$server_dir") true ;; *) false ;; esac ||
      tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      printf '%s %s\n' "${p#/proc/}" "$(tr '\0' ' ' 2>/dev/null <"$p/cmdline")"
    fi
  done
}

case $action in
start)
  "$server" -k 2>/dev/null || true
  "$server" -w
  "$server" -p </dev/null >/dev/null 2>&1
  # Without address-space randomization, as wine_run.sh runs Wine.
  setarch -R "$wine" wineboot </dev/null >/dev/null 2>&1
  ;;
stop)
  "$server" -k 2>/dev/null || true
  "$server" -w
  ;;
check)
  waited=0
  while left=$(prefix_processes) && [ -n "$left" ]; do
    if [ "$waited" -ge "${5:-60}" ]; then
      echo "Wine processes of $WINEPREFIX still running after ${waited} s:" >&2
      echo "$left" >&2
      exit 1
    fi
    sleep 1
    waited=$((waited + 1))
  done
  echo "No Wine process of $WINEPREFIX left (after ${waited} s)"
  ;;
*)
  echo "wine_server.sh: unknown action $action" >&2
  exit 2
  ;;
esac
