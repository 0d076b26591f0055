#!/bin/sh
# Runs a Windows program under Wine, quietly and without a display.
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# PREFIX is created on first use (once, even when several tests start together).
set -e
prefix=$1
shift
# No Mono or Gecko installer; overrides a test asks for are kept.
export WINEPREFIX="$prefix" WINEDEBUG=-all DISPLAY=
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
unset WAYLAND_DISPLAY
if [ ! -e "$prefix/.initialised" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -e "$prefix/.initialised" ]; then
            wineboot -i >"$prefix.log" 2>&1
            # wineboot returns before the server has written the prefix out; wait for it.
            wineserver -w >>"$prefix.log" 2>&1 || true
            touch "$prefix/.initialised"
        fi
    ) 9>"$prefix.lock"
fi
exec wine "$@"
