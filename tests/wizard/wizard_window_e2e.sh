#!/usr/bin/env bash
# The wizard's real windows under Wine, on a laid-out sample installation:
# a stopped run's journal rolled back at the start and said in the pane,
# the warning window, "Continue", the IDE list, the choices of a first start
# saved without a switch, choices made in the wizard window, a
# recompile, the pane's lines, the saved settings after Esc, and then an
# unattended run from a script (output redirected: the pane's lines on standard
# output, errors on standard error, never a box) that first rolls back a
# stopped run's journal and must leave the settings as they were, a language
# that is not there, a saved setting of another type, a run terminated during
# a compile and rolled back by the next start, a run, a check and an error
# started without a console (one box at the end; none with --quiet), an empty folder box that
# ends a run (exit status 1). The keyboard: Enter,
# Esc, the first focus and Tab to the message pane. Screenshots of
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
# A language folder whose name the ANSI code page cannot hold is listed as it is.
mkdir "$work/sample/lib/Res/Ελληνικά"
wine_run reg add "HKLM\\$IdeKey" /v RootDir /t REG_SZ /d "$RootDir" /f /reg:32 > /dev/null
wine_run reg delete "$settings_key" /f > /dev/null 2>&1 || true

# --- the window ---
as_windows() { printf 'Z:%s' "${1//\//\\}"; }
# A stopped run's journal in the installation folder, of the entry lines given
# (fields separated by tabs): the version line first, and last the line that
# checks the rest with its length and FNV-1a hash.
write_journal() {
  python3 - "$@" > "$work/sample/lib/recompile.journal" <<'JOURNAL'
import sys
body = "".join(line + "\r\n" for line in ["Vantrel FMX recompile journal 3"] + sys.argv[1:])
body = body.encode()
check = 0xcbf29ce484222325
for byte in body:
    check = ((check ^ byte) * 0x100000001b3) % 2**64
sys.stdout.buffer.write(body + b"check\t%d\t%016x\r\n" % (len(body), check))
JOURNAL
}
# A journal that a stopped run left, killed after it moved the library's
# package aside: the window's pane says it was rolled back.
moved=$work/sample/ide/Bin64/FMXpvxed18.bpl
printf 'the package before it' > "$(dirname "$moved")/.4711-0.vrbak"
write_journal "file"$'\t'"$(as_windows "$moved")"$'\t'.4711-0.vrbak$'\t'1$'\t'2$'\t'3$'\t'4
wine_run "$work/sample/lib/recompile.exe" &
wizard_pid=$!
drive wait splash 60 || fail "the warning window did not appear"
drive wait main 1 && fail "the wizard window is shown before Continue"
import -window root "$shots/wizard-splash.png"
# Enter continues: "Continue" has the focus and is the default button.
expect_eq "$(drive focus splash)" $Button1 "focus in the warning window"
drive key splash return
drive wait main 30 || fail "the wizard window did not appear after Enter"
drive wait splash 1 && fail "the warning window is still shown"
expect_eq "$(drive focus main)" $CompilerCB "first focus in the wizard window"
expect_eq "$(drive text main 0)" "Vantrel FMX recompile wizard (2.1.6)" "title"
expect_eq "$(drive text main $MessageM)" \
  "The previous run was stopped; restored the IDE's packages as they were before it (1 file, 0 registry values)" \
  "pane after a stopped run"
expect_eq "$(cat "$moved")" "the package before it" "the package that the stopped run moved aside"
# The IDE list offers every IDE of the table, oldest first, then all of them;
# the platform list x32, x64 and both.
ides=$(drive items main $CompilerCB)
expect_eq "$(wc -l <<<"$ides")" 14 "IDE list items"
expect_eq "$(head -n 1 <<<"$ides")" "Embarcadero RAD Studio XE4  (Delphi, C++)" "first IDE"
expect_eq "$(sed -n 10p <<<"$ides")" "Embarcadero RAD Studio 10.4 Sydney (Delphi, C++)" "tenth IDE"
expect_eq "$(sed -n 13p <<<"$ides")" "Embarcadero RAD Studio 13 Florence (Delphi, C++)" "last IDE"
expect_eq "$(tail -n 1 <<<"$ides")" "All installed IDEs" "last item of the IDE list"
expect_eq "$(drive items main $PlatformCB | tr '\n' '|')" "x32|x64|x32 and x64|" "platform list items"

# A first start keeps what was chosen without touching the IDE list: the
# guessed IDE and platform hold it, the close saves it, the next start shows it.
drive select main $LanguageCB German
drive select main $TeeCB 1
drive key main escape
wait "$wizard_pid" || fail "the wizard ended with status $?"
wizard_pid=
expect_eq "$(setting '' Compiler)" "Embarcadero RAD Studio XE4  (Delphi, C++)" "IDE saved by a first start"
expect_eq "$(setting '' Language)" German "language saved by a first start"
expect_eq "$(setting '' TeeVer)" TeeChartStd "TeeChart choice saved by a first start"
expect_eq "$(setting '\comp18' Language)" German "XE4 x32 slot saved by a first start"
wine_run "$work/sample/lib/recompile.exe" &
wizard_pid=$!
drive wait splash 60 || fail "the warning window did not appear at the second start"
drive key splash return
drive wait main 30 || fail "the wizard window did not appear at the second start"
expect_eq "$(drive text main $LanguageCB)" German "language at the second start"
expect_eq "$(drive text main $TeeCB)" "TeeChartStd built-in" "TeeChart choice at the second start"

drive select main $CompilerCB 0
drive select main $PlatformCB 0
# A switch to the pair shown keeps its choices.
expect_eq "$(drive text main $LanguageCB)" German "language after a switch to the same pair"
grep -qx 'Ελληνικά' <<<"$(drive items main $LanguageCB)" ||
  fail "the Greek language folder is not listed: $(drive items main $LanguageCB)"
rmdir "$work/sample/lib/Res/Ελληνικά"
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

# Enter starts the default button, "Compile", from the IDE list.
expect_eq "$(drive focus main)" $CompilerCB "focus after the choices"
drive key main return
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

# A run whose design-time package does not compile never ends like a success:
# its last pane line says what failed, and a Warning box with the same text
# takes the Information box's place.
failing=$work/sample/lib/Source/dclFMXpvxd18.dpk
cp "$failing" "$work/dcl-good.dpk"
printf '{standin: Error: E2003 Undeclared identifier: %s}\r\n' "'Foo'" >> "$failing"
drive click main $CompileB
warning=$(drive dismiss Warning 180) || fail "no closing warning box: $(drive text main $MessageM)"
pane=$(drive text main $MessageM)
expect_eq "$(tail -n 1 <<<"$pane")" "$(tr -d '\r' <<<"$warning" | tail -n 1)" "the failed run's last pane line"
case $(tail -n 1 <<<"$pane") in
  "Failed: 1 of "*" packages not compiled; the IDE's packages are as they were before this run. See "*recompile.log.) ;;
  *) fail "the failed run's last pane line: $(tail -n 1 <<<"$pane")" ;;
esac
grep -qx Done <<<"$pane" && fail "a failed run said Done"
if box=$(drive box); then fail "another box after the warning: $box"; fi
cp "$work/dcl-good.dpk" "$failing"

# "All installed IDEs" on "x32 and x64": XE4, the one installed IDE, on both
# platforms, one target after the other; the title shows the progress, the
# pane the progress, the summary and one ending over both. The design-time
# package waits a little, so that the first target's title can be seen.
{ printf '{standin: pause 3}\r\n'; cat "$work/dcl-good.dpk"; } > "$failing"
drive select main $CompilerCB "All installed IDEs"
drive select main $PlatformCB "x32 and x64"
xe4_x32="Embarcadero RAD Studio XE4  (Delphi, C++), x32"
xe4_x64="Embarcadero RAD Studio XE4  (Delphi, C++), x64"
drive click main $CompileB
drive waittext main 0 "[1/2] $xe4_x32 - Vantrel FMX recompile wizard (2.1.6)" 60 ||
  fail "the title does not show the first target: $(drive text main 0)"
info=$(drive dismiss Information 180) || fail "no closing information box: $(drive text main $MessageM)"
case $info in *LibD18*) ;; *) fail "information box after the targets: $info" ;; esac
cp "$work/dcl-good.dpk" "$failing"
expect_eq "$(drive text main 0)" "Vantrel FMX recompile wizard (2.1.6)" "title after the targets"
pane=$(drive text main $MessageM | tr -d '\r')
import -window root "$shots/wizard-targets.png"
expect_eq "$(head -n 1 <<<"$pane")" "[1/2] $xe4_x32" "the pane's first line"
grep -qxF "[2/2] $xe4_x64" <<<"$pane" || fail "no progress line of the second target: $pane"
expect_eq "$(sed -n '/^Summary:$/,$p' <<<"$pane")" "Summary:
[1/2] $xe4_x32: 4 packages compiled and delivered, 2 registered, 4 will load in Embarcadero RAD Studio XE4
[2/2] $xe4_x64: 2 packages compiled and delivered, none registered, 2 will load in Embarcadero RAD Studio XE4 (64-bit)
Done" "the summary and the ending"
if box=$(drive box); then fail "another box after the targets: $box"; fi

# The message pane is a tab stop (its lines can be selected and copied), and
# Tab leaves it again.
for _ in $(seq 30); do
  [ "$(drive focus main)" = $MessageM ] && break
  drive key main tab
done
expect_eq "$(drive focus main)" $MessageM "Tab to the message pane"
drive key main tab
expect_eq "$(drive focus main)" $CompilerCB "Tab from the message pane"
drive key main escape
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

# Esc in the warning window exits without the wizard window.
wine_run "$work/sample/lib/recompile.exe" &
wizard_pid=$!
drive wait splash 60 || fail "the warning window did not appear again"
drive key splash escape
wait "$wizard_pid" || fail "Esc in the warning window: status $?"
wizard_pid=

# --- unattended from a script: no window, no box, the settings untouched ---
lib=$work/sample/lib
# Runs recompile.exe unattended with its output redirected to out.txt and
# err.txt, as a script or a build server does; fails when a box appears.
run_redirected() { # STATUS-VARIABLE ARGS
  "$source/scripts/wine-run" "$lib/recompile.exe" "${@:2}" > "$work/out.txt" 2> "$work/err.txt" &
  wizard_pid=$!
  local box code=0
  while kill -0 "$wizard_pid" 2>/dev/null; do
    if box=$(drive box); then fail "a message box appeared: $box"; fi
    sleep 0.2
  done
  wait "$wizard_pid" || code=$?
  wizard_pid=
  printf -v "$1" '%s' "$code"
}
# What an unattended run that is refused must leave as it was: the
# installation, the IDE's packages anywhere on drive C: and the registry.
state() {
  find "$work/sample" "$WINEPREFIX/drive_c" ! -name '*.lock' -ipath '*FMXpvx*' -printf '%p %s %T@\n' | sort
  find "$lib" ! -name '*.lock' -printf '%p %s %T@\n' | sort
  local key
  for key in 'HKCU\Software\Embarcadero' "$settings_key"; do
    wine_run reg export "$key" "$(as_windows "$work/state.reg")" /y > /dev/null
    cat "$work/state.reg"
  done
}
# Started as a shortcut or a scheduled task starts it (no console, no
# standard handles): the one box it shows at its end, dismissed, into $box,
# and its exit status checked.
expect_ending_box() { # STATUS START-SECONDS BOX-SECONDS WHAT ARGS
  local status=0
  drive detached "$2" "$(as_windows "$lib/recompile.exe")" "${@:5}" &
  wizard_pid=$!
  box=$(drive dismiss "Vantrel FMX recompile wizard (2.1.6)" "$3") || fail "no box: $4"
  wait "$wizard_pid" || status=$?
  wizard_pid=
  expect_eq "$status" "$1" "status $4"
}
# An unattended run refused before it changes anything: exit status 1, the
# error on standard error, nothing on standard output, nothing changed.
expect_refused() { # ERROR WHAT ARGS
  state > "$work/state-before.txt"
  run_redirected status "${@:3}"
  expect_eq "$status" 1 "status $2"
  expect_eq "$(tr -d '\r' < "$work/err.txt")" "$1" "error $2"
  [ ! -s "$work/out.txt" ] || fail "the run $2 went on: $(cat "$work/out.txt")"
  state | diff "$work/state-before.txt" - || fail "the run $2 changed something"
}

wine_run reg export "$settings_key" "$(as_windows "$work/before.reg")" /y > /dev/null
# A journal that a stopped run left: the start restores the file it names
# first (the run was killed after it moved the package aside).
stopped=$work/sample/ide/Bin64/FMXpvxcd18.bpl
rm -f "$stopped"
# Its backup lies beside the file.
printf 'the package before it' > "$(dirname "$stopped")/.4711-0.vrbak"
write_journal "file"$'\t'"$(as_windows "$stopped")"$'\t'.4711-0.vrbak$'\t'1$'\t'2$'\t'3$'\t'4
run_redirected status german x
expect_eq "$status" 0 "unattended exit status: $(cat "$work/err.txt")"
expect_eq "$(cat "$stopped")" "the package before it" "the file the stopped run's journal names"
[ -z "$(find "$work/sample/lib" -maxdepth 1 -name 'recompile.journal*')" ] ||
  fail "the stopped run's journal stayed"
[ ! -e "$(dirname "$stopped")/.4711-0.vrbak" ] || fail "the stopped run's backup stayed"
# The pane's lines on standard output, one a line (CR LF), nothing on standard error.
tr -d '\r' < "$work/out.txt" > "$work/pane.txt"
expect_eq "$(head -n 1 "$work/pane.txt")" \
  "The previous run was stopped; restored the IDE's packages as they were before it (1 file, 0 registry values)" \
  "first line on standard output"
grep -qx 'FMXpvxd18.dpk compiled' "$work/pane.txt" || fail "no package line: $(cat "$work/pane.txt")"
expect_eq "$(tail -n 1 "$work/pane.txt")" Done "last line on standard output"
expect_eq "$(grep -c $'\r$' "$work/out.txt")" "$(wc -l < "$work/out.txt")" "lines ended by CR LF"
[ ! -s "$work/err.txt" ] || fail "standard error of a good run: $(cat "$work/err.txt")"
wine_run reg export "$settings_key" "$(as_windows "$work/after.reg")" /y > /dev/null
cmp -s "$work/before.reg" "$work/after.reg" || fail "the unattended run changed the settings"
used=$(find "$lib" -maxdepth 2 -ipath "$lib/LibD18/pvxStrs.pas" | head -n 1)
[ -n "$used" ] && cmp -s "$used" "$lib/Res/German/pvxStrs.pas" || fail "the run did not use German"

# --check: the installed packages for the saved IDE and platform, nothing
# compiled or changed: status 0; 2 once the IDE lacks a package they need; from
# a shortcut (no console) its lines in one box.
state > "$work/state-before.txt"
run_redirected status --check
expect_eq "$status" 0 "status of --check: $(cat "$work/out.txt" "$work/err.txt")"
expect_eq "$(tr -d '\r' < "$work/out.txt")" 'Load check: 2 of 2 packages will load in Embarcadero RAD Studio XE4' "--check's line"
mv "$work/sample/ide/Bin/designide180.bpl" "$work/designide180.bpl"
run_redirected status --check
expect_eq "$status" 2 "status of --check without designide180.bpl"
grep -qxF "dclFMXpvxd18.bpl will not load in Embarcadero RAD Studio XE4: designide180.bpl not found (needed by dclFMXpvxd18.bpl); install it, or add the folder that holds it to the IDE's PATH" \
  <(tr -d '\r' < "$work/out.txt") || fail "--check does not name the missing package: $(cat "$work/out.txt")"
expect_ending_box 2 120 60 "of --check from a shortcut" --check
case $box in *"designide180.bpl not found"*"Load check: 1 of 2 packages will not load"*) ;; *) fail "--check's box: $box" ;; esac
# --quiet, as a scheduled task is told: no box, the exit status tells. A box
# would hold the program until the driver gives up (status 1).
status=0
drive detached 60 "$(as_windows "$lib/recompile.exe")" --check --quiet || status=$?
expect_eq "$status" 2 "status of --check --quiet from a shortcut"
if box=$(drive box); then fail "a box after --quiet: $box"; fi
mv "$work/designide180.bpl" "$work/sample/ide/Bin/designide180.bpl"
state | diff "$work/state-before.txt" - || fail "--check changed something"

# A whole run from a shortcut: nothing while it works, then one box with what
# a console would have shown, the pane's last line "Done".
expect_ending_box 0 180 180 "of a run from a shortcut" English
case $box in *"FMXpvxd18.dpk compiled"*Done*) ;; *) fail "the box at the end of a run: $box" ;; esac

# A language that names no folder under Res, and a saved "Compiler" of
# binary type: exit status 1, the error on standard error, nothing changed.
expect_refused "recompile: No language \"Germn\" under $(as_windows "$lib")\\Res; the languages are: English, German." \
  "of a language that is not there" Germn
wine_run reg export "$settings_key" "$(as_windows "$work/good.reg")" /y > /dev/null
wine_run reg add "$settings_key" /v Compiler /t REG_BINARY /d 4500 /f > /dev/null
expect_refused 'recompile: The registry value "Compiler" of HKEY_CURRENT_USER\Software\Vantrel FMX\recompile holds REG_BINARY data, not a string' \
  "with a binary Compiler" English
wine_run reg import "$(as_windows "$work/good.reg")" > /dev/null 2>&1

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
# --- an error ends an unattended run without a console: the last-chance box ---
# Started as a shortcut or a scheduled task starts it: no console, no
# standard handles. This start also rolls back the terminated run first.
wine_run reg add "$settings_key" /v Compiler /t REG_SZ /d "No such IDE" /f > /dev/null
expect_ending_box 1 120 60 "after an error" English
case $box in *"Select the compiler"*) ;; *) fail "error box: $box" ;; esac
grep -qF "The previous run was stopped; restored the IDE's packages as they were before it (" \
  "$lib/recompile.log" || fail "the start did not say it restored: $(cat "$lib/recompile.log")"
expect_eq "$(cat "$sys32/FMXpvxd18.bpl")" 'an older build' "the runtime package after the stopped run"
[ -z "$(find "$lib" -maxdepth 1 -name 'recompile.journal*')" ] || fail "the journal stayed"

# --- an empty folder box that the saved choices need ends the run: exit status 1 ---
wine_run reg add "$settings_key" /v Compiler /t REG_SZ /d "Embarcadero RAD Studio XE4  (Delphi, C++)" /f > /dev/null
wine_run reg add "$settings_key" /v TeePath /t REG_SZ /d "" /f > /dev/null
run_redirected status English
expect_eq "$status" 1 "exit status after an empty folder box"
grep -qF "Please fill in the TeeChart path" "$work/err.txt" ||
  fail "folder box error: $(cat "$work/err.txt")"
echo "PASS"
