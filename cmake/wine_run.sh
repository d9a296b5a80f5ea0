#!/bin/sh
# Runs a Windows program under Wine in a prefix of its own:
#   wine_run.sh WINE WINESERVER PREFIX PROGRAM [ARGUMENT...]
# A new Wine server starts Wine's own background processes at once, with
# their output to /dev/null: started by the program they would keep its
# output open until they end, and CTest would wait for them.
wine=$1
server=$2
WINEPREFIX=$3
shift 3
WINEDEBUG=-all
WINEDLLOVERRIDES=mscoree,mshtml=d
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
if "$server" -p 30 </dev/null >/dev/null 2>&1; then
  "$wine" wineboot </dev/null >/dev/null 2>&1
fi
exec "$wine" "$@"
