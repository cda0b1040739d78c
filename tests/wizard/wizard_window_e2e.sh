#!/usr/bin/env bash
# The wizard's real windows under Wine, on a laid-out sample installation:
# a stopped run's journal rolled back at the start and said in the pane,
# the warning window, "Continue", the IDE list, choices made in the wizard window, a
# recompile, the pane's lines, the saved settings after Esc, and then an
# unattended run that first rolls back a stopped run's journal and must leave
# the settings as they were, a run terminated during a compile and rolled back
# by the next start, an error that ends an unattended run, and an empty folder
# box that ends one. Screenshots of
# both windows go to the build folder. Run it inside a virtual display, through
# scripts/wine-session.
# Usage: wizard_window_e2e.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
export VR_BUILD_DIR=$build

source "$source/tests/wizard/window_test.sh"

fail() {
  echo "FAIL: $*" >&2
  import -window root "$shots/wizard-window-failure.png" 2>/dev/null || true
  exit 1
}
expect_eq() { [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"; }
settings_key='HKCU\Software\Vantrel FMX\recompile'
# A value of the saved settings, as "reg query" shows it.
setting() {
  wine_run reg query "$settings_key$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# Control identifiers (wizard/main_form_ids.h).
Button1=201 CompilerCB=101 PlatformCB=102 TeeCB=105 TeePathE=106 BrowseB=107 tbUSE=108
tbPathE=109 LanguageCB=114 rcExportPack=117 DebugCB=120 CompileB=122 MessageM=123

# The sample with its stand-in IDE for XE4, and the wizard in its folder.
"$source/sample/lay-out.sh" "$work/sample" "$build" > "$work/layout.txt"
RootDir=$(sed -n 's/^RootDir=//p' "$work/layout.txt")
IdeKey=$(sed -n 's/^IdeKey=//p' "$work/layout.txt")
cp "$build/wizard/recompile.exe" "$work/sample/lib/recompile.exe"
wine_run reg add "HKLM\\$IdeKey" /v RootDir /t REG_SZ /d "$RootDir" /f /reg:32 > /dev/null
wine_run reg delete "$settings_key" /f > /dev/null 2>&1 || true

# --- the window ---
as_windows() { printf 'Z:%s' "${1//\//\\}"; }
# A journal that a stopped run left: the window's pane says it was rolled back.
added=$work/sample/ide/Bin64/FMXpvxadded.bpl
printf 'a package of the stopped run' > "$added"
printf 'Vantrel FMX recompile journal 1\r\nfile\t%s\tabsent\r\n' \
  "$(as_windows "$added")" > "$work/sample/lib/recompile.journal"
wine_run "$work/sample/lib/recompile.exe" &
wizard_pid=$!
drive wait splash 60 || fail "the warning window did not appear"
drive wait main 1 && fail "the wizard window is shown before Continue"
import -window root "$shots/wizard-splash.png"
drive click splash $Button1
drive wait main 30 || fail "the wizard window did not appear after Continue"
drive wait splash 1 && fail "the warning window is still shown"
expect_eq "$(drive text main 0)" "Vantrel FMX recompile wizard (2.1.6)" "title"
expect_eq "$(drive text main $MessageM)" \
  "The previous run was stopped; restored the IDE's packages as they were before it (1 file, 0 registry values)" \
  "pane after a stopped run"
[ ! -e "$added" ] || fail "the package that the stopped run added is still there"
# The IDE list offers every IDE of the table, oldest first.
ides=$(drive items main $CompilerCB)
expect_eq "$(wc -l <<<"$ides")" 13 "IDE list items"
expect_eq "$(head -n 1 <<<"$ides")" "Embarcadero RAD Studio XE4  (Delphi, C++)" "first IDE"
expect_eq "$(sed -n 10p <<<"$ides")" "Embarcadero RAD Studio 10.4 Sydney (Delphi, C++)" "tenth IDE"
expect_eq "$(tail -n 1 <<<"$ides")" "Embarcadero RAD Studio 13 Florence (Delphi, C++)" "last IDE"

drive select main $CompilerCB 0
drive select main $PlatformCB 0
# The first switch on a first start shows the new pair's empty slot.
expect_eq "$(drive state main $LanguageCB | cut -d' ' -f3)" -1 "language after the first switch"
drive select main $LanguageCB English
drive select main $TeeCB 2
expect_eq "$(drive state main $TeePathE | cut -d' ' -f1)" 1 "TeeChart path enabled"
expect_eq "$(drive state main $BrowseB | cut -d' ' -f1)" 1 "TeeChart Browse enabled"
drive settext main $TeePathE 'C:\TeeChart\Lib'
drive check main $tbUSE 1
drive settext main $tbPathE 'C:\Tabrix\Lib'
drive check main $tbUSE 0
expect_eq "$(drive state main $tbPathE | cut -d' ' -f1)" 0 "Tabrix path disabled again"
drive check main $rcExportPack 1
drive check main $DebugCB 0

drive click main $CompileB
drive waittext main $MessageM Done 180 || fail "the run did not end: $(drive text main $MessageM)"
info=$(drive dismiss Information 30) || fail "no closing information box"
case $info in *LibD18*) ;; *) fail "information box: $info" ;; esac

import -window root "$shots/wizard-main.png"
pane=$(drive text main $MessageM)
echo "$pane"
grep -q ' compiled$' <<<"$pane" || fail "no package compiled"
grep -q 'not compiled!' <<<"$pane" && fail "a package did not compile"
expect_eq "$(tail -n 1 <<<"$pane")" Done "last pane line"
grep -q '^Library path: added .*LibD' <<<"$pane" || fail "no library path line"

drive escape main
wait "$wizard_pid" || fail "the wizard ended with status $?"
wizard_pid=
expect_eq "$(setting '' Compiler)" "Embarcadero RAD Studio XE4  (Delphi, C++)" "saved IDE"
expect_eq "$(setting '' x64OS)" 0x0 "saved platform"
expect_eq "$(setting '' TeeVer)" TeeChart9 "saved TeeChart choice"
expect_eq "$(setting '' TeePath)" 'C:\TeeChart\Lib' "saved TeeChart path"
expect_eq "$(setting '' tbPath)" 'C:\Tabrix\Lib' "saved Tabrix path"
expect_eq "$(setting '' tbUSE)" 0x0 "saved Tabrix box"
expect_eq "$(setting '\comp18' TeeVer)" TeeChart9 "XE4 x32 slot"
expect_eq "$(setting '\comp26OSX32' Compiler)" "Embarcadero RAD Studio 10.3 (Delphi, C++)" "10.3 OSX32 slot"

# --- unattended: no window, the settings untouched ---
wine_run reg export "$settings_key" "$(as_windows "$work/before.reg")" /y > /dev/null
# A journal that a stopped run left: the start restores the file it names first.
stopped=$work/sample/ide/Bin64/FMXpvxstopped.bpl
printf 'a package of the stopped run' > "$stopped"
printf 'the package before it' > "$work/sample/lib/recompile.journal.1"
printf 'Vantrel FMX recompile journal 1\r\nfile\t%s\trecompile.journal.1\r\n' \
  "$(as_windows "$stopped")" > "$work/sample/lib/recompile.journal"
status=0
wine_run "$work/sample/lib/recompile.exe" german x > "$work/unattended.txt" 2>&1 || status=$?
expect_eq "$status" 0 "unattended exit status"
expect_eq "$(cat "$stopped")" "the package before it" "the file the stopped run's journal names"
[ -z "$(find "$work/sample/lib" -maxdepth 1 -name 'recompile.journal*')" ] ||
  fail "the stopped run's journal stayed"
grep -qF "The previous run was stopped; restored the IDE's packages as they were before it (1 file, 0 registry values)" \
  "$work/unattended.txt" || fail "the start did not say it restored: $(cat "$work/unattended.txt")"
wine_run reg export "$settings_key" "$(as_windows "$work/after.reg")" /y > /dev/null
cmp -s "$work/before.reg" "$work/after.reg" || fail "the unattended run changed the settings"
lib=$work/sample/lib
used=$(find "$lib" -maxdepth 2 -ipath "$lib/LibD18/pvxStrs.pas" | head -n 1)
[ -n "$used" ] && cmp -s "$used" "$lib/Res/German/pvxStrs.pas" || fail "the run did not use German"

# --- a run terminated during a compile: the next start restores the IDE ---
# The design-time package's compile waits, so that the run is terminated after
# it delivered the runtime package to the system folder.
# The system folder: a 32-bit program on 64-bit Windows writes to "system32"
# and reaches syswow64 (each build folder's prefix sees programs of one kind).
sys32=$WINEPREFIX/drive_c/windows/syswow64
[ -f "$sys32/FMXpvxd18.bpl" ] || sys32=$WINEPREFIX/drive_c/windows/system32
[ -f "$sys32/FMXpvxd18.bpl" ] || fail "no runtime package in the system folder"
printf 'an older build' > "$sys32/FMXpvxd18.bpl"
dcl=$lib/Source/dclFMXpvxd18.dpk
cp "$dcl" "$work/dcl.dpk"
{ printf '{standin: pause 10}\r\n'; cat "$work/dcl.dpk"; } > "$dcl"
# Started as a simple command, so that $! is the Wine process itself (a shell
# function in the background would be a subshell, and killing that would
# leave the run going on).
"$source/scripts/wine-run" "$lib/recompile.exe" English > /dev/null 2>&1 &
wizard_pid=$!
for _ in $(seq 600); do
  [ "$(cat "$sys32/FMXpvxd18.bpl")" != 'an older build' ] && break
  sleep 0.1
done
[ -f "$lib/recompile.journal" ] || fail "no journal while the run changes the IDE"
kill -KILL "$wizard_pid"
wait "$wizard_pid" 2>/dev/null || true
wizard_pid=
cp "$work/dcl.dpk" "$dcl"
# Runs an unattended run that must end with a box titled TITLE and exit
# status 1; its output goes to OUTPUT-FILE, the box's text to $box.
unattended_error_box() { # TITLE OUTPUT-FILE
  local status=0
  wine_run "$lib/recompile.exe" English > "$2" 2>&1 &
  wizard_pid=$!
  box=$(drive dismiss "$1" 60) || fail "no box titled '$1'"
  wait "$wizard_pid" || status=$?
  wizard_pid=
  expect_eq "$status" 1 "exit status after the box '$1'"
}

# --- an error ends an unattended run: the last-chance box, exit status 1 ---
# This start also rolls back the terminated run first.
wine_run reg add "$settings_key" /v Compiler /t REG_SZ /d "No such IDE" /f > /dev/null
unattended_error_box "Vantrel FMX recompile wizard (2.1.6)" "$work/after-stop.txt"
case $box in *"Select the compiler"*) ;; *) fail "error box: $box" ;; esac
grep -qF "The previous run was stopped; restored the IDE's packages as they were before it (" \
  "$work/after-stop.txt" || fail "the start did not say it restored: $(cat "$work/after-stop.txt")"
expect_eq "$(cat "$sys32/FMXpvxd18.bpl")" 'an older build' "the runtime package after the stopped run"
[ -z "$(find "$lib" -maxdepth 1 -name 'recompile.journal*')" ] || fail "the journal stayed"

# --- an empty folder box that the saved choices need ends the run: exit status 1 ---
wine_run reg add "$settings_key" /v Compiler /t REG_SZ /d "Embarcadero RAD Studio XE4  (Delphi, C++)" /f > /dev/null
wine_run reg add "$settings_key" /v TeePath /t REG_SZ /d "" /f > /dev/null
unattended_error_box "Error" "$work/folder-box.txt"
case $box in *"Please fill in the TeeChart path"*) ;; *) fail "folder box error: $box" ;; esac
echo "PASS"
