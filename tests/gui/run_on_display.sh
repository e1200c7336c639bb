#!/bin/sh
# Runs a Qt test on a display of its own, as a desktop shows the program: Xvfb with the
# Openbox window manager. Usage: run_on_display.sh PROGRAM [ARGUMENTS...]
set -eu
for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (run scripts/install-deps.sh)" >&2; exit 1; }
done
runtime=$(mktemp -d)
trap 'kill $wm $server 2>/dev/null || true; rm -rf "$runtime"' EXIT
# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$runtime/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do [ -s "$runtime/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$runtime/display")"
export DISPLAY
openbox --sm-disable 2>/dev/null &
wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb "$@"
