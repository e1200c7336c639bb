#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each one.
#   scripts/fuzz.sh smoke     a few seconds per target (part of `make test`)
#   scripts/fuzz.sh [RUNS]    RUNS inputs per target (default 1000000)
# Seeds come from fuzz/seeds/TARGET (the earlier-page target takes the golden pages); findings are kept in
# build-fuzz/findings/TARGET.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
mode=${1:-1000000}

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTROLVANE_FUZZ=ON -DTROLVANE_GUI=OFF >/dev/null
cmake --build "$build" --target fuzz_targets >/dev/null

for binary in "$build"/fuzz/fuzz_*; do
  target=$(basename "$binary")
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  seeds="$here/fuzz/seeds/$target"
  [ "$target" = fuzz_existing_page ] && seeds="$here/tests/unit/golden/page"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  if [ "$mode" = smoke ]; then
    limit=(-max_total_time=3)
  else
    limit=(-runs="$mode")
  fi
  log="$build/$target.log"
  if ! "$binary" "${limit[@]}" -max_len=65536 -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1; then
    echo "$target: a fault was found; see $log and $findings" >&2
    tail -30 "$log" >&2
    exit 1
  fi
  echo "$target: $(grep -Eo 'Done [0-9]+ runs' "$log" | tail -1 || echo done)"
done
