#!/usr/bin/env bash
# Runs every fuzz target briefly from its seed corpus: run-fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=$1
seconds=${2:-20}
shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$work"
  rm -rf "$work"
done
