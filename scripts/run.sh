#!/usr/bin/env bash
# Starts the desktop program, or says plainly why it cannot start here.
set -euo pipefail
build=${1:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
trolvane: there is no display here, so the desktop program cannot open its window.
  - under a virtual display:  xvfb-run make run
  - run every test instead:   make test
  - or use the command line:  $build/cli/trolvane-cli --help
MSG
  exit 1
fi
exec "$build/app/trolvane"
