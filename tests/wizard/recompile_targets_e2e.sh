#!/usr/bin/env bash
# The native build's runs over several targets on a machine with two stand-in
# IDEs, XE4 (compiler 18) and 13 Florence (37) with its 64-bit IDE, and a
# library holding the package sources of both: "--all" builds the four
# targets, each IDE's lists, library paths and runtime packages written, one
# run log with a section per target; a target whose package fails only on
# x64 for 37 is rolled back alone (exit status 2, the summary names it); and
# "--ide 26" for the 10.3 that is not installed ends at once (exit status 1,
# nothing changed); a target that another run holds is refused (exit status 1).
# Usage: recompile_targets_e2e.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d "$build/tests/wizard/targets-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
export VR_REGISTRY_DIR=$work/registry
export VR_SYSTEM_FOLDER=$work/system32
mkdir -p "$VR_SYSTEM_FOLDER" "$VR_REGISTRY_DIR"

# shellcheck source=console_sample.sh
source "$source/tests/wizard/console_sample.sh"

# XE4's sample is the library; 13 Florence's sample gives its IDE, its
# shared folder and its package sources, named with 37.
"$source/sample/lay-out.sh" "$work/xe4" "$build" > /dev/null
"$source/sample/lay-out.sh" --compiler 37 --x64-ide "$work/florence" "$build" > /dev/null
lib=$work/xe4/lib
docs=$work/xe4/docs
(cd "$work/florence/lib/Source" && find . -name '*37.dpk' -exec cp --parents {} "$lib/Source/" \;)
cp -R "$work/florence/docs/." "$docs/"
cp "$build/wizard/recompile" "$lib/recompile"
printf 'Windows Registry Editor Version 5.00\r\n\r\n' > "$VR_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\%s]\r\n"RootDir"="%s"\r\n\r\n' \
  11.0 "$work/xe4/ide" 37.0 "$work/florence/ide" >> "$VR_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
printf '[HKEY_LOCAL_MACHINE\\%s]\r\n"Common Documents"="%s"\r\n' \
  'SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' "$docs" \
  >> "$VR_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
user_store=$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg
# The registry key's values, one "name=data" line each (the store's own lines).
values() { # KEY
  KEY="[HKEY_CURRENT_USER\\$1]" awk '$0 == ENVIRON["KEY"] "\r" { inside = 1; next }
    /^\[/ { inside = 0 } inside && /^"/ { sub(/\r$/, ""); print }' "$user_store"
}
# A text as the store writes it between quotes: each backslash twice.
stored() { printf '"%s"' "${1//\\/\\\\}"; }
xe4=XE4\ \ \(Delphi,\ C++\)
florence=13\ Florence\ \(Delphi,\ C++\)
titles=("Embarcadero RAD Studio $xe4, x32" "Embarcadero RAD Studio $xe4, x64"
        "Embarcadero RAD Studio $florence, x32" "Embarcadero RAD Studio $florence, x64")

# --- every installed IDE on both platforms ---
run status English --all
expect_eq "$status" 0 "status of --all: $(cat "$work/out.txt" "$work/err.txt")"
for index in 0 1 2 3; do
  progress="[$((index + 1))/4] ${titles[$index]}"
  grep -qxF "$progress" "$work/out.txt" || fail "no progress line $progress: $(cat "$work/out.txt")"
  grep -qxF "$progress"$'\r' "$lib/recompile.log" || fail "no log section $progress"
done
# One log: the header once, then the sections in order.
expect_eq "$(grep -c '^Recompile version ' "$lib/recompile.log" | head -n 1)" 5 "version lines (header and sections)"
expect_eq "$(sed -n 3p "$lib/recompile.log" | tr -d '\r')" "Targets:" "the log's header"
expect_eq "$(grep -n '^\[[1-4]/4\] ' "$lib/recompile.log" | grep -v ': ' | cut -d: -f2 | cut -c1-5 | tr -d '\r' | tr '\n' ' ')" \
  "[1/4] [2/4] [3/4] [4/4] " "sections in order"
grep -qF "Compiler: Embarcadero RAD Studio $florence x64" "$lib/recompile.log" || fail "no 37 x64 section"
sed -n '/^Summary:$/,$p' "$work/out.txt" > "$work/summary.txt"
expect_eq "$(cat "$work/summary.txt")" "Summary:
[1/4] ${titles[0]}: 2 packages compiled and delivered, 1 registered, 2 will load in Embarcadero RAD Studio XE4
[2/4] ${titles[1]}: 1 package compiled and delivered, none registered, 1 will load in Embarcadero RAD Studio XE4 (64-bit)
[3/4] ${titles[2]}: 2 packages compiled and delivered, 1 registered, 2 will load in Embarcadero RAD Studio 13 Florence
[4/4] ${titles[3]}: 2 packages compiled and delivered, 1 registered, 2 will load in Embarcadero RAD Studio 13 Florence (64-bit)
Done" "the summary and the ending"
grep -qF 'Summary:' "$lib/recompile.log" || fail "no summary in the log"
# Each IDE's lists and library paths, the runtime packages where they go.
expect_eq "$(values 'Software\Embarcadero\BDS\11.0\Known Packages' | cut -d= -f1)" \
  "$(stored "$docs\\RAD Studio\\11.0\\BPL\\dclFMXpvxd18.bpl")" "XE4's Known Packages"
expect_eq "$(values 'Software\Embarcadero\BDS\37.0\Known Packages' | cut -d= -f1)" \
  "$(stored "$docs\\Embarcadero\\Studio\\37.0\\Bpl\\dclFMXpvxd37.bpl")" "13 Florence's Known Packages"
expect_eq "$(values 'Software\Embarcadero\BDS\37.0\Known Packages x64' | cut -d= -f1)" \
  "$(stored "$docs\\Embarcadero\\Studio\\37.0\\Bpl\\Win64\\dclFMXpvxd37.bpl")" "13 Florence's Known Packages x64"
for key in '11.0\Library\Win32' '11.0\Library\Win64' '37.0\Library\Win32' '37.0\Library\Win64'; do
  number=${key%%.*}; [ "$number" = 11 ] && number=18
  expect_eq "$(values "Software\\Embarcadero\\BDS\\$key" | grep '^"Search Path"')" \
    "\"Search Path\"=$(stored "$lib\\LibD$number")" "Search Path of $key"
done
for package in "$VR_SYSTEM_FOLDER/FMXpvxd18.bpl" "$VR_SYSTEM_FOLDER/FMXpvxd37.bpl" \
               "$work/xe4/ide/Bin64/FMXpvxd18.bpl" "$work/florence/ide/Bin64/FMXpvxd37.bpl"; do
  [ -f "$package" ] || fail "no runtime package $package"
done

# --- a package that fails only on x64 for 37: that target alone rolled back ---
ide_state() { # the IDE's folders and registry values, sorted
  (cd "$work" && find system32 xe4/ide/Bin64 florence/ide/Bin64 xe4/docs -type f -exec md5sum {} + | sort)
  grep -E '^("|\[)' "$user_store"
}
mv "$work/florence/ide/Bin/dcc64.exe" "$work/florence/ide/Bin/dcc64-real.exe"
printf '#!/bin/sh\ncase "$1" in dcl*) echo "dclFMXpvxd37.dpk(1) Error: E2003 Undeclared identifier: '"'"'Win64Only'"'"'"; exit 1 ;; esac\nexec "%s" "$@"\n' \
  "$work/florence/ide/Bin/dcc64-real.exe" > "$work/florence/ide/Bin/dcc64.exe"
chmod +x "$work/florence/ide/Bin/dcc64.exe"
# Known from before the failing run: 37 x64's state, which it must leave as it is.
for file in "$work/florence/ide/Bin64/FMXpvxd37.bpl" "$docs/Embarcadero/Studio/37.0/Bpl/Win64/"*.bpl; do
  printf 'an older build' > "$file"
done
ide_state > "$work/state-before.txt"
touch -d '2001-01-01' "$VR_SYSTEM_FOLDER/FMXpvxd18.bpl"
run status English --all
expect_eq "$status" 2 "status with a failed target"
grep -qxF "[4/4] ${titles[3]}: Failed: 1 of 2 packages not compiled; the IDE's packages are as they were before this run" \
  "$work/out.txt" || fail "the summary does not name the failed target: $(cat "$work/out.txt")"
expect_eq "$(tail -n 1 "$work/out.txt")" \
  "Failed: 1 of 4 targets (${titles[3]}); the IDE's packages of the failed targets are as they were before this run, the other 3 targets completed. See $lib/recompile.log." \
  "the ending over all targets"
# The other three ran again (the system folder's package is new), the failed one left its state.
[ "$VR_SYSTEM_FOLDER/FMXpvxd18.bpl" -nt "$work/state-before.txt" ] || fail "XE4 x32 did not run again"
for file in "$work/florence/ide/Bin64/FMXpvxd37.bpl" "$docs/Embarcadero/Studio/37.0/Bpl/Win64/"*.bpl; do
  expect_eq "$(cat "$file")" 'an older build' "$file after the failed target"
done
expect_eq "$(values 'Software\Embarcadero\BDS\37.0\Known Packages x64' | cut -d= -f1)" \
  "$(stored "$docs\\Embarcadero\\Studio\\37.0\\Bpl\\Win64\\dclFMXpvxd37.bpl")" "Known Packages x64 after the failed target"
mv "$work/florence/ide/Bin/dcc64-real.exe" "$work/florence/ide/Bin/dcc64.exe"

# --- an IDE named by --ide that is not installed: nothing runs or changes ---
state() { find "$work/xe4" "$work/florence" "$VR_SYSTEM_FOLDER" "$VR_REGISTRY_DIR" ! -name '*.lock' -printf '%p %s %T@\n' | sort; }
state > "$work/state-before.txt"
run status English --ide 26 --platform x32,x64
expect_eq "$status" 1 "status of --ide 26"
expect_eq "$(cat "$work/err.txt")" \
  'recompile: --ide 26: Embarcadero RAD Studio 10.3 is not installed on this computer: no RootDir under HKEY_LOCAL_MACHINE\SOFTWARE\Embarcadero\BDS\20.0' \
  "the error of --ide 26"
[ ! -s "$work/out.txt" ] || fail "the run of --ide 26 went on: $(cat "$work/out.txt")"
state | diff "$work/state-before.txt" - || fail "the run of --ide 26 changed files"

# --- XE4 running: its targets are refused by their checks, the others run ---
cp "$build/sample/standins/bds.exe" "$work/xe4/ide/Bin/bds.exe"
"$work/xe4/ide/Bin/bds.exe" &
ide=$!
run status English --all
kill "$ide"
wait "$ide" 2>/dev/null || true
expect_eq "$status" 2 "status with XE4 running"
refusal="Close Embarcadero RAD Studio XE4 (bds.exe, process $ide) before recompiling: the IDE keeps the library's packages loaded."
expect_eq "$(sed -n 2p "$work/out.txt")" "$refusal" "the refusal after the first progress line"
expect_eq "$(tail -n 1 "$work/out.txt")" \
  "Failed: 2 of 4 targets (${titles[0]}; ${titles[1]}); the IDE's packages of the failed targets are as they were before this run, the other 2 targets completed. See $lib/recompile.log." \
  "the ending with XE4 running"
# The refused targets' sections come first in the one log, then 13 Florence's.
expect_eq "$(grep -nxF -e "[1/4] ${titles[0]}"$'\r' -e "$refusal"$'\r' -e "[3/4] ${titles[2]}"$'\r' "$lib/recompile.log" |
  cut -d: -f1 | tr '\n' ' ' | awk '{ print ($1 < $2 && $2 < $4) ? "in order" : $0 }')" "in order" \
  "the refused target's section in the log"
expect_eq "$(sed -n 3p "$lib/recompile.log" | tr -d '\r')" "Targets:" "the log's header with XE4 running"

# --- Another run holds the installation: the target is refused, which is
# no failure of its own, and the run ends with exit status 1 ---
"$build/tests/e2e/vr_hold_run_lock" "$lib/recompile.lock" "$work/holding.txt" &
holder=$!
for _ in $(seq 600); do [ -f "$work/holding.txt" ] && break; sleep 0.1; done
state > "$work/state-held.txt"
run status English --ide 18 --platform x32
kill "$holder"
wait "$holder" 2>/dev/null || true
expect_eq "$status" 1 "status while another run holds the installation"
grep -qxF "Another recompile is running in $lib (process $holder)" "$work/out.txt" ||
  fail "no line naming the run that holds the installation: $(cat "$work/out.txt")"
expect_eq "$(tail -n 1 "$work/out.txt")" \
  "Refused: another recompile held 1 of 1 target (${titles[0]}), which did not run." \
  "the ending while another run holds the installation"
state | diff "$work/state-held.txt" - || fail "the refused run changed files"

# A bad value is a usage error.
run status English --platform x86
expect_eq "$status" 64 "status of --platform x86"
expect_eq "$(head -n 1 "$work/err.txt")" "recompile: --platform x86: give x32, x64 or both, e.g. --platform x32,x64" "the error of --platform x86"
echo PASS
