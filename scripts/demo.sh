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

# resconv: converts a copy of the bundled sample resource tree and shows what it wrote.
echo
echo "resconv on the sample resource tree (sample/resources, converted in build/resconv-demo):"
rm -rf build/resconv-demo
mkdir -p build/resconv-demo
cp -r sample/resources build/resconv-demo/native
(cd build/resconv-demo/native && ../../native-debug/resconv/resconv codepages.txt)
(cd build/resconv-demo/native && find . -name '*.xml' | sort | while read -r xml; do
  echo "--- $xml"
  cat "$xml"
done)
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  cp -r sample/resources build/resconv-demo/windows
  (cd build/resconv-demo/windows && ../../../scripts/wine-run ../../windows/resconv/resconv.exe codepages.txt)
  diff -r --exclude='*.tbc' build/resconv-demo/native build/resconv-demo/windows \
    && echo "The Windows build wrote the same XML files."
else
  echo "(This machine cannot run 32-bit programs; scripts/test.sh compares both builds' output in the 64-bit Windows build.)"
fi
