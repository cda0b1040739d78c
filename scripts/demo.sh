#!/usr/bin/env bash
# The main job: sets up the machine, builds both builds and shows what is ready.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset native-debug >/dev/null
cmake --build --preset native-debug
cmake --preset windows >/dev/null
cmake --build --preset windows
echo
echo "Built:"
find build/native-debug build/windows -maxdepth 2 -type f \( -name 'recompile' -o -name 'resconv' -o -name '*.exe' \) \
  ! -path '*/googletest/*' ! -name '*_test*' | sort
