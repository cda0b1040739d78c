#!/usr/bin/env bash
# The main job: sets up the machine, builds the programs it runs (optimised,
# no test programs: scripts/test.sh builds and runs those) and shows them at work.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
scripts/setup.sh
# The native programs and the stand-in compilers the sample runs use, and the
# Windows product's programs.
cmake --preset native-release >/dev/null
cmake --build --preset native-release --target "${vr_product_targets[@]}"
cmake --preset windows >/dev/null
cmake --build --preset windows --target "${vr_product_targets[@]}"
native=build/native-release
echo
echo "Built:"
find "$native" build/windows -maxdepth 3 -type f \( -name 'recompile' -o -name 'resconv' -o -name '*.exe' \) \
  ! -path '*/CMakeFiles/*' | sort

# resconv: converts a copy of the bundled sample resource tree and shows what it wrote.
echo
echo "resconv on the sample resource tree (sample/resources, converted in build/resconv-demo):"
rm -rf build/resconv-demo
mkdir -p build/resconv-demo
cp -r sample/resources build/resconv-demo/native
(cd build/resconv-demo/native && "../../../$native/resconv/resconv" codepages.txt)
(cd build/resconv-demo/native && find . -name '*.xml' | sort | while read -r xml; do
  echo "--- $xml"
  cat "$xml"
done)
if vr_wine32_runs; then
  cp -r sample/resources build/resconv-demo/windows
  (cd build/resconv-demo/windows && ../../../scripts/wine-run ../../windows/resconv/resconv.exe codepages.txt)
  diff -r --exclude='*.tbc' build/resconv-demo/native build/resconv-demo/windows \
    && echo "The Windows build wrote the same XML files."
else
  echo "(This machine cannot run 32-bit programs; scripts/test.sh compares both builds' output in the 64-bit Windows build.)"
fi

# recompile: a whole unattended recompile of the sample installation for
# RAD Studio 13 Florence with its 64-bit IDE, on x64, laid out in a fresh folder
# and registered in a registry of its own, with the settings the wizard window
# saves. The design-time packages are built for the 64-bit IDE and registered
# in its list, "Known Packages x64"; before the run commits, the load check
# follows their imports as the 64-bit IDE's loader finds them (the run log
# shows each module and where it was found).
echo
echo "recompile on the sample installation (13 Florence x64 with its 64-bit IDE, laid out in build/recompile-demo):"
demo=$PWD/build/recompile-demo
rm -rf "$demo"
mkdir -p "$demo/registry" "$demo/system32"
sample/lay-out.sh --compiler 37 --x64-ide "$demo/native" "$native" >/dev/null
cp "$native/wizard/recompile" "$demo/native/lib/"
# What the wizard window saves: 13 Florence on x64; the package boxes keep their defaults.
settings='[%s\\Software\\Vantrel FMX\\recompile]\r\n"TeeVer"="NotUse"\r\n"TeePath"=""\r\n"Compiler"="Embarcadero RAD Studio 13 Florence (Delphi, C++)"\r\n"PVVer"="Professional"\r\n"Language"="English"\r\n"tbUSE"=dword:00000000\r\n"mlUSE"=dword:00000000\r\n"tbPath"=""\r\n"mlPath"=""\r\n"x64OS"=dword:00000001\r\n'
# The native registry is a file store in regedit's format, in the folder VR_REGISTRY_DIR names.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\37.0]\r\n"RootDir"="%s"\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\n"Common Documents"="%s"\r\n' \
  "$demo/native/ide" "$demo/native/docs" >"$demo/registry/HKEY_LOCAL_MACHINE.reg"
printf "Windows Registry Editor Version 5.00\r\n\r\n$settings" HKEY_CURRENT_USER >"$demo/registry/HKEY_CURRENT_USER.reg"
echo "--- the pane's lines (recompile English)"
status=0
VR_REGISTRY_DIR=$demo/registry VR_SYSTEM_FOLDER=$demo/system32 "$demo/native/lib/recompile" English || status=$?
echo "--- exit status $status; the run log $demo/native/lib/recompile.log:"
cat "$demo/native/lib/recompile.log"
echo "--- delivered: $(cd "$demo/native" && find docs ide/Bin64 -type f ! -name bds.exe ! -name '*370.bpl' | sort | tr '\n' ' ')"
echo "--- registered (HKEY_CURRENT_USER file store):"
cat "$demo/registry/HKEY_CURRENT_USER.reg"
# The load check on its own, as a user runs it for support: nothing is compiled or changed.
echo "--- recompile --check (the installed packages for the saved IDE and platform):"
status=0
VR_REGISTRY_DIR=$demo/registry VR_SYSTEM_FOLDER=$demo/system32 "$demo/native/lib/recompile" --check || status=$?
echo "--- exit status $status"
if vr_wine32_runs; then
  # The Windows build in a Wine prefix of its own; the window stays hidden in the unattended mode.
  export WINEPREFIX=$demo/wineprefix WINEDEBUG=-all
  sample/lay-out.sh --compiler 37 --x64-ide "$demo/windows" build/windows >/dev/null
  cp build/windows/wizard/recompile.exe "$demo/windows/lib/"
  wine reg add 'HKLM\SOFTWARE\Embarcadero\BDS\37.0' /v RootDir /d "Z:${demo//\//\\}\\windows\\ide" /f /reg:32 >/dev/null
  wine reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' \
    /v 'Common Documents' /d "Z:${demo//\//\\}\\windows\\docs" /f /reg:32 >/dev/null
  printf "Windows Registry Editor Version 5.00\r\n\r\n$settings" HKEY_CURRENT_USER >"$demo/settings.reg"
  wine regedit /s "Z:${demo//\//\\}\\settings.reg"
  status=0
  wine "$demo/windows/lib/recompile.exe" English || status=$?
  echo "--- Windows build: exit status $status; its run log:"
  cat "$demo/windows/lib/recompile.log"
  wineserver -k || true
else
  echo "(This machine cannot run 32-bit programs; the Windows build's whole runs are tested in the 64-bit Windows build: ctest -R recompile_run_e2e.)"
fi

echo
echo "Where to look next:"
echo "  docs/recompile.md, \"The recompile wizard\": the window, the unattended run and its command line"
echo "  docs/resconv.md, \"resconv: manual\", and docs/recompile.md, \"recompile: manual (native build)\": every option and exit status"
echo "  $demo: the sample installation, its run log and registry files, as the run left them"
echo "  build/resconv-demo: the converted sample resources"
echo "  the wizard window under Wine: docs/recompile.md, \"The window, under Wine on Linux\""
echo "  scripts/test.sh: builds and runs every test of both builds (takes much longer)"
