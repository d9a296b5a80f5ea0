#!/bin/sh
# Runs a Windows program under Wine in a prefix of its own:
#   wine_run.sh WINE WINESERVER PREFIX PROGRAM [ARGUMENT...]
# With no server running for the prefix it starts one that ends 30 s after
# its last client, and Wine's own background processes at once, with their
# output to /dev/null: started by the program they would keep its output
# open until they end, and CTest would wait for them. The test suite and CI
# hold one server for all their runs instead (wine_server.sh), so there the
# start is refused and the program just runs.
#
# Wine runs with address-space randomization off (setarch -R, which the
# processes it starts inherit). Debian's wine64 has no preloader to reserve
# Windows' fixed addresses before the kernel lays out the process, and now
# and then the randomized layout takes the page Wine maps the shared user
# data at: the process then ends at once, status 1, without a word (with
# Wine's messages on, "failed to map the shared user data: c0000018"),
# about one run in 5,000 on a busy machine.
wine=$1
server=$2
WINEPREFIX=$3
shift 3
WINEDEBUG=-all
WINEDLLOVERRIDES=mscoree,mshtml=d
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
if "$server" -p30 </dev/null >/dev/null 2>&1; then
  setarch -R "$wine" wineboot </dev/null >/dev/null 2>&1
fi
exec setarch -R "$wine" "$@"
