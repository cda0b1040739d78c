#!/usr/bin/env bash
# Runs every fuzz target briefly from its seed corpus: run-fuzz.sh BUILD_DIR SECONDS [RUNS]
# A fixed seed and a cap on the runs make a CI run repeatable; longer local
# runs pass a larger cap (-1 for none) and another seed through FUZZ_SEED.
set -euo pipefail
build=$1
seconds=${2:-20}
runs=${3:-50000}
seed=${FUZZ_SEED:-1}
shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  "$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$work"
  rm -rf "$work"
done
