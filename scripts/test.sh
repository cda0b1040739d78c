#!/usr/bin/env bash
# Builds both builds and runs every test: the native Debug build (ASan, UBSan),
# the Windows build under Wine, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
"$(dirname "$0")/setup.sh"

cmake --preset native-debug
cmake --build --preset native-debug
ctest --preset native-debug

# The product is 32-bit; its tests run in the 64-bit build of the same sources
# where the kernel cannot execute 32-bit code (and so 32-bit Wine cannot start).
cmake --preset windows
if vr_wine32_runs; then
  cmake --build --preset windows
  ctest --preset windows
else
  echo "This machine cannot run 32-bit programs: the 32-bit build makes the programs, the Windows tests run in the 64-bit build."
  cmake --build --preset windows --target "${vr_product_targets[@]}"
fi
cmake --preset windows64
cmake --build --preset windows64
ctest --preset windows64

cmake --preset fuzz
cmake --build --preset fuzz
scripts/run-fuzz.sh build/fuzz 20

# resconv: both builds write the same bytes for the same sources (Windows build under Wine).
python3 tests/resconv/crossbuild_test.py build/native-debug/resconv/resconv build/windows64/resconv/resconv.exe
