#!/usr/bin/env bash
# The native build's console front end on a laid-out sample installation:
# usage, options, an unattended run on a first start, registry files that cannot be
# read, a saved value of another type, a language that is not there, a package
# that does not compile (exit status 2), an error that ends the run (exit
# status 1), an empty folder box (exit status 1), a run killed and rolled back at the next start
# (not while another installation's run holds the IDE), a
# damaged journal refused and discarded with --discard-journal, and the saved
# settings left as they were; a first start that guesses 13 Florence on x64
# with its 64-bit IDE.
# Usage: recompile_console_e2e.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d "$build/tests/wizard/console-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
export VR_REGISTRY_DIR=$work/registry
# The folder that receives the runtime packages, as Windows' system folder does.
export VR_SYSTEM_FOLDER=$work/system32
mkdir -p "$VR_SYSTEM_FOLDER"

# shellcheck source=console_sample.sh
source "$source/tests/wizard/console_sample.sh"
run_ending() { # STATUS-VARIABLE PID: runs the wizard in English, then ends the program PID
  run "$1" English
  kill "$2"
  wait "$2" 2>/dev/null || true
}
lay_out_console_sample "$build" "$source" "$work"

run status
expect_eq "$status" 64 "status without an argument"
grep -q 'wine recompile.exe' "$work/err.txt" || fail "usage does not say how to start the window"
# The usage names the program as it was started.
ln -s "$lib/recompile" "$work/rebuild"
code=0; "$work/rebuild" > "$work/out.txt" 2> "$work/err.txt" || code=$?
expect_eq "$code" 64 "status without an argument, started by another name"
expect_eq "$(head -n 1 "$work/err.txt")" 'Usage: rebuild [OPTION]... LANGUAGE' "usage line"

# Options by GNU conventions: help and version on standard output; an unknown
# option is a usage error wherever it stands and never a language. No run starts.
for option in --help -h; do
  run status "$option"
  expect_eq "$status" 0 "status of $option"
  expect_eq "$(head -n 1 "$work/out.txt")" 'Usage: recompile [OPTION]... LANGUAGE' "$option"
  for part in VR_REGISTRY_DIR VR_SYSTEM_FOLDER XDG_CONFIG_HOME recompile.log 'Exit status:' '  64  '; do
    grep -qF -- "$part" "$work/out.txt" || fail "$option does not tell of $part"
  done
  [ ! -s "$work/err.txt" ] || fail "$option wrote to standard error: $(cat "$work/err.txt")"
done
version=$(sed -n 's/^project([^ ]* VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$source/CMakeLists.txt")
run status --version
expect_eq "$status" 0 "status of --version"
expect_eq "$(cat "$work/out.txt")" "recompile $version" "--version"
for call in "-x" "--bogus" "English -x"; do
  # shellcheck disable=SC2086 # the call's words
  run status $call
  expect_eq "$status" 64 "status of recompile $call"
  option=${call##* }
  expect_eq "$(cat "$work/err.txt")" "recompile: unrecognized option '$option'
Try 'recompile --help' for more information." "recompile $call"
  [ ! -s "$work/out.txt" ] || fail "recompile $call printed: $(cat "$work/out.txt")"
done
# The one command line of both builds: options anywhere before "--", and a
# check that is given a language is a usage error, never a run or a check.
run status English --check
expect_eq "$status" 64 "status of recompile English --check"
expect_eq "$(cat "$work/err.txt")" "recompile: --check takes no LANGUAGE
Try 'recompile --help' for more information." "recompile English --check"
[ ! -e "$lib/recompile.log" ] || fail "a run started"

# First start: the guess, the defaults, the language in any case; nothing saved.
run status english
expect_eq "$status" 0 "status of a run that compiled everything"
grep -qx 'FMXpvxd18.dpk compiled' "$work/out.txt" || fail "main package: $(cat "$work/out.txt" "$work/err.txt")"
expect_eq "$(tail -n 2 "$work/out.txt" | head -n 1)" "Library path: added ${lib}/LibD18" "library path line"
expect_eq "$(tail -n 1 "$work/out.txt")" Done "last pane line"
grep -qF "\"Search Path\"=\"${lib}\\\\LibD18\"" "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg" ||
  fail "library path not in the registry: $(cat "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg")"
# Paths in the pane and in the run's own log lines have "/" throughout; the
# batch text and the compiler's output are quoted as they are.
grep -qxF "Installed package $lib/LibD18/dclFMXpvxd18.bpl (Vantrel FMX)" "$work/out.txt" ||
  fail "no installed package: $(cat "$work/out.txt")"
! grep -qF '\' "$work/out.txt" || fail "a backslash in the pane: $(grep -F '\' "$work/out.txt")"
grep -qxF "  WorkDir: $lib/"$'\r' "$lib/recompile.log" || fail "WorkDir line: $(grep WorkDir "$lib/recompile.log")"
! grep -E '^( Copy files from | Compile package: |Created BPL file: |CopyFile | installed )' "$lib/recompile.log" |
  grep -qF '\' || fail "a backslash in a path of the run log"
! grep -qF 'Vantrel FMX\recompile' "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg" ||
  fail "the unattended run saved settings"

# What a refused run must leave as it was: the installation and the registry
# files (lock files only say that a program looked).
state() { find "$work/sample" "$VR_REGISTRY_DIR" ! -name '*.lock' -printf '%p %s %T@\n' | sort; }
# A run refused before it changes anything: the status, the error on
# standard error, nothing on standard output and no file changed.
expect_refused() { # STATUS ERROR WHAT ARGS
  state > "$work/state-before.txt"
  run status "${@:4}"
  expect_eq "$status" "$1" "status $3"
  expect_eq "$(cat "$work/err.txt")" "$2" "error $3"
  [ ! -s "$work/out.txt" ] || fail "the run $3 went on: $(cat "$work/out.txt")"
  state | diff "$work/state-before.txt" - || fail "the run $3 changed files"
}

# Saved settings that cannot be read (here: x64, then a bad line) end the
# unattended run at once with the store's error naming file and line, status 1:
# no run on the first guess, nothing delivered, the store left as it was.
user_store=$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg
cp "$user_store" "$work/user-before.reg"
printf '[HKEY_CURRENT_USER\\Software\\Vantrel FMX\\recompile]\r\n"Compiler"="Embarcadero RAD Studio XE4  (Delphi, C++)"\r\n"x64OS"=dword:00000001\r\n"Language"=English\r\n' \
  >> "$user_store"
bad_line=$(grep -c '' "$user_store")
expect_refused 1 "recompile: $user_store, line $bad_line: unknown value data" \
  "with unreadable saved settings" English
# A saved value of another type than the wizard writes is unreadable too.
cp "$work/user-before.reg" "$user_store"
printf '[HKEY_CURRENT_USER\\Software\\Vantrel FMX\\recompile]\r\n"Compiler"=hex:45,00\r\n"Language"="English"\r\n' \
  >> "$user_store"
expect_refused 1 \
  'recompile: The registry value "Compiler" of HKEY_CURRENT_USER\Software\Vantrel FMX\recompile holds REG_BINARY data, not a string' \
  "with a saved value of another type" English
cp "$work/user-before.reg" "$user_store"

# A language that names no folder under "Res" (a typo after an English run)
# is a usage error: nothing runs or changes, and the error names the languages.
expect_refused 64 "recompile: No language \"Germn\" under $lib/Res; the languages are: English, German." \
  "of a language that is not there" Germn

# A bad line in the machine's store is named as such, not "not installed".
machine_store=$VR_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg
cp "$machine_store" "$work/machine-before.reg"
printf 'RootDir=C:\\IDE\r\n' >> "$machine_store"
bad_line=$(grep -c '' "$machine_store")
expect_refused 1 "recompile: $machine_store, line $bad_line: unexpected text" \
  "with a bad line in the machine's store" English
cp "$work/machine-before.reg" "$machine_store"

# A language folder whose name begins with "-" follows "--".
cp -r "$lib/Res/English" "$lib/Res/-Odd"
run status -- -odd
expect_eq "$status" 0 "status of a run in the language -Odd: $(cat "$work/err.txt")"
grep -qF " Copy files from $lib/Res/-Odd/ to " "$lib/recompile.log" || fail "the run did not take -Odd"

# A run killed during a compile after a package was delivered (a wrapper
# compiler kills the program while it builds the design-time package): the
# next start, even one that then ends with an error, restores the IDE's
# packages from the journal and says so. The IDE's output folders lie
# below the shared documents folder from here on.
CommonDocuments=$(sed -n 's/^CommonDocuments=//p' "$work/layout.txt")
printf '\r\n[HKEY_LOCAL_MACHINE\\%s]\r\n"Common Documents"="%s"\r\n' \
  'SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' "$CommonDocuments" \
  >> "$VR_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
run status English
expect_eq "$status" 0 "status of a run into the IDE's output folders"
bpl=$(find "$work" -ipath '*/Bpl/FMXpvxd18.bpl')
dcp=$(find "$work" -ipath '*/Dcp/FMXpvxd18.dcp')
[ -n "$bpl" ] && [ -n "$dcp" ] || fail "no delivered package to start from"
printf 'an older build' > "$bpl"
rm "$dcp"
ide_state() { # the IDE's folders byte for byte and its registry values, sorted
  (cd "$(dirname "$(dirname "$bpl")")" && find . -type f -exec md5sum {} + | sort)
  grep -E '^"' "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg" | sort
}
expect_ide_state() { # SAVED-STATE WHAT: the IDE's state is still the saved one
  ide_state > "$work/state-now.txt"
  cmp -s "$1" "$work/state-now.txt" || fail "$2: $(diff "$1" "$work/state-now.txt")"
}
ide_state > "$work/state-before.txt"
mv "$RootDir/Bin/dcc32.exe" "$RootDir/Bin/dcc32-real.exe"
printf '#!/bin/sh\ncase "$1" in dcl*) kill -KILL "$PPID"; sleep 5 ;; esac\nexec "%s" "$@"\n' \
  "$RootDir/Bin/dcc32-real.exe" > "$RootDir/Bin/dcc32.exe"
chmod +x "$RootDir/Bin/dcc32.exe"
run status English
expect_eq "$status" 137 "status of the killed run"
mv "$RootDir/Bin/dcc32-real.exe" "$RootDir/Bin/dcc32.exe"
[ -f "$lib/recompile.journal" ] || fail "the killed run left no journal"
cmp -s "$bpl" "$lib/LibD18/FMXpvxd18.bpl" || fail "the package the killed run delivered differs from the built one"
# While another installation's run changes the IDE, a start changes nothing:
# the journal stays for the next start, which runs once that run has ended.
ide_state > "$work/state-killed.txt"
cp "$lib/recompile.journal" "$work/journal-killed"
"$build/tests/e2e/vr_hold_run_lock" \
  "$VR_REGISTRY_DIR/recompile software-embarcadero-bds-11.0-library-win32.lock" "$work/holding.txt" &
holder=$!
for _ in $(seq 600); do [ -f "$work/holding.txt" ] && break; sleep 0.1; done
run_ending status "$holder"
expect_eq "$status" 1 "status while another run changes the IDE"
expect_eq "$(cat "$work/err.txt")" \
  "recompile: Another recompile is changing Embarcadero RAD Studio XE4 (process $holder)" \
  "the start while another run changes the IDE"
expect_ide_state "$work/state-killed.txt" "the IDE's state changed while another run held it"
cmp -s "$lib/recompile.journal" "$work/journal-killed" || fail "the journal changed while another run held the IDE"
# The IDE started meanwhile: this start ends with an error, but only after
# the roll-back, so the state can be compared.
cp "$build/sample/standins/bds.exe" "$work/sample/ide/Bin/bds.exe"
"$work/sample/ide/Bin/bds.exe" &
ide=$!
run_ending status "$ide"
expect_eq "$status" 1 "status with the IDE running"
expect_eq "$(cat "$work/out.txt")" \
  "The previous run was stopped; restored the IDE's packages as they were before it (2 files, 0 registry values)" \
  "standard output after a stopped run"
expect_ide_state "$work/state-before.txt" "the IDE's state after the stopped run"
grep -qxF "Restored $bpl"$'\r' "$lib/recompile.log" || fail "the run log does not list $bpl"
grep -qxF "Removed $dcp, which was not there before"$'\r' "$lib/recompile.log" ||
  fail "the run log does not list $dcp"
[ -z "$(find "$lib" -maxdepth 1 -name 'recompile.journal*')" ] || fail "a journal or backup stayed"
run status English
expect_eq "$status" 0 "status of the run after the recovery"

# A journal cut off: the start refuses it and says how to go on; only the
# option discards it, and says what it discarded.
printf 'Vantrel FMX recompile journal 2\r\nfile\t%s\tabsent\r\n' "$bpl" > "$lib/recompile.journal"
run status English
expect_eq "$status" 1 "status with a damaged journal"
grep -qF "The journal \"$lib/recompile.journal\" of a stopped run is damaged: " "$work/err.txt" ||
  fail "no refusal of the damaged journal: $(cat "$work/err.txt")"
grep -qF 'start the program with --discard-journal' "$work/err.txt" || fail "no way out named"
[ -f "$lib/recompile.journal" ] && [ -f "$bpl" ] || fail "the damaged journal was taken"
run status --discard-journal
expect_eq "$status" 0 "status of --discard-journal"
expect_eq "$(tr -d '\r' < "$work/out.txt")" \
  "Discarded the journal \"$lib/recompile.journal\" of a stopped run; the IDE's packages and registry values stay as they are now.
What it named, as it is now:
  \"$bpl\": was not there before the run; changed since by another program, so left as it is" \
  "what --discard-journal says"
[ ! -e "$lib/recompile.journal" ] && [ -f "$bpl" ] || fail "--discard-journal discarded too much or too little"
# A sound journal, which the start would roll back, goes only with --force.
printf 'Vantrel FMX recompile journal 3\r\ncheck\t33\te43b694e3446ac9d\r\n' > "$lib/recompile.journal"
run status --discard-journal
expect_eq "$status" 1 "status of --discard-journal without --force on a sound journal"
grep -qF 'can still be rolled back' "$work/err.txt" || fail "no refusal: $(cat "$work/err.txt")"
[ -f "$lib/recompile.journal" ] || fail "the sound journal was discarded without --force"
run status --discard-journal --force
expect_eq "$status" 0 "status of --discard-journal --force"
[ ! -e "$lib/recompile.journal" ] || fail "--force did not discard the journal"
run status English
expect_eq "$status" 0 "status of the run after the journal was discarded"

# An error that names a path shows it with "/" on standard error.
mv "$lib/recompile.log" "$work/recompile.log" && mkdir "$lib/recompile.log"
run status English
expect_eq "$status" 1 "status when the run log cannot be written"
grep -qF "\"$lib/recompile.log\"" "$work/err.txt" || fail "the error does not name the run log: $(cat "$work/err.txt")"
rmdir "$lib/recompile.log"

# A package that fails to compile: the run ends, with status 2.
printf '{standin: Error: E2003 Undeclared identifier: %s}\r\n' "'Foo'" >> "$lib/Source/dclFMXpvxd18.dpk"
run status English
expect_eq "$status" 2 "status with a package not compiled"
grep -qx 'dclFMXpvxd18.dpk not compiled!' "$work/out.txt" || fail "no failed package: $(cat "$work/out.txt")"
# It never ends like a success: the last line says what failed and that it was taken back.
! grep -qx 'Done' "$work/out.txt" || fail "a failed run said Done"
expect_eq "$(tail -n 1 "$work/out.txt")" \
  "Failed: 1 of 2 packages not compiled; the IDE's packages are as they were before this run. See $lib/recompile.log." \
  "last pane line of a failed run"

# The IDE running: the run is refused before anything changes, with status 1.
cp "$build/sample/standins/bds.exe" "$work/sample/ide/Bin/bds.exe"
"$work/sample/ide/Bin/bds.exe" &
ide=$!
cp "$lib/recompile.log" "$work/log-before.txt"
run_ending status "$ide"
expect_eq "$status" 1 "status with the IDE running"
grep -qF "Close Embarcadero RAD Studio XE4 (bds.exe, process $ide) before recompiling" "$work/err.txt" ||
  fail "no refusal naming the IDE: $(cat "$work/err.txt")"
cmp -s "$work/log-before.txt" "$lib/recompile.log" || fail "the refused run replaced the run log"

# No package source at all: a pane line says so instead of "Done", status 2.
find "$lib" -name '*.dpk' -delete
run status English
expect_eq "$status" 2 "status with no package source"
expect_eq "$(tail -n 1 "$work/out.txt")" \
  "No package compiled: none of the chosen packages' sources was found (see recompile.log)" "last pane line"

# An error that ends the run: status 1, the error on standard error; the
# saved settings (here naming no known IDE) stay as they were.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantrel FMX\\recompile]\r\n"Compiler"="No such IDE"\r\n' \
  > "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg"
cp "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg" "$work/before.reg"
run status English
expect_eq "$status" 1 "status after an error"
grep -q '^recompile: ' "$work/err.txt" || fail "no error on standard error"
cmp -s "$work/before.reg" "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg" || fail "settings changed"

# A folder box that the saved choices need and that is empty (the TeeChart
# add-on without its folder) ends the run before it compiles: status 1, as
# other errors that end a run.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantrel FMX\\recompile]\r\n"Compiler"="Embarcadero RAD Studio XE4  (Delphi, C++)"\r\n"x64OS"=dword:00000000\r\n"TeeVer"="TeeChart9"\r\n"TeePath"=""\r\n' \
  > "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg"
run status English
expect_eq "$status" 1 "status with the TeeChart folder box empty"
expect_eq "$(cat "$work/err.txt")" "Error: Please fill in the TeeChart path" "error of the empty folder box"
! grep -q ' compiled$' "$work/out.txt" || fail "a package was compiled: $(cat "$work/out.txt")"

# 13 Florence with its 64-bit IDE, guessed from "LibD37x64" on a first start:
# the design-time package is built for Win64 and registered in the 64-bit
# IDE's list from the IDE's Win64 BPL folder, nothing in the 32-bit IDE's.
export VR_REGISTRY_DIR=$work/registry-florence
"$source/sample/lay-out.sh" --compiler 37 --x64-ide "$work/florence" "$build" > /dev/null
lib=$work/florence/lib
docs=$work/florence/docs
cp "$build/wizard/recompile" "$lib/recompile"
mkdir -p "$VR_REGISTRY_DIR" "$lib/LibD37x64"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\37.0]\r\n"RootDir"="%s"\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\n"Common Documents"="%s"\r\n' \
  "$work/florence/ide" "$docs" > "$VR_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
run status English
expect_eq "$status" 0 "status of the 13 Florence x64 run: $(cat "$work/out.txt" "$work/err.txt")"
grep -qxF "Installed package $docs/Embarcadero/Studio/37.0/Bpl/Win64/dclFMXpvxd37.bpl (Vantrel FMX)" "$work/out.txt" ||
  fail "no 64-bit design-time package installed: $(cat "$work/out.txt")"
grep -qF 'Compiler: Embarcadero RAD Studio 13 Florence (Delphi, C++) x64' "$lib/recompile.log" ||
  fail "not the guessed IDE and platform: $(head -n 3 "$lib/recompile.log")"
grep -qF '[HKEY_CURRENT_USER\Software\Embarcadero\BDS\37.0\Known Packages x64]' "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg" ||
  fail "nothing in Known Packages x64: $(cat "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg")"
! grep -qF '37.0\Known Packages]' "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg" || fail "registered in the 32-bit IDE's list"
[ -f "$work/florence/ide/Bin64/FMXpvxd37.bpl" ] || fail "no runtime package in Bin64"
grep -qxF 'Load check: 2 of 2 packages will load in Embarcadero RAD Studio 13 Florence (64-bit)' "$work/out.txt" ||
  fail "no load check line: $(cat "$work/out.txt")"

# --check on that installation: compiles and changes nothing, says what will
# load; status 0, and 2 once the 64-bit IDE lacks a package the library needs.
# The wizard window saved its choice: 13 Florence on x64.
printf '\r\n[HKEY_CURRENT_USER\\Software\\Vantrel FMX\\recompile]\r\n"Compiler"="Embarcadero RAD Studio 13 Florence (Delphi, C++)"\r\n"x64OS"=dword:00000001\r\n"TeeVer"="NotUse"\r\n' \
  >> "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg"
registry_before=$(cat "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg")
log_before=$(cat "$lib/recompile.log")
run status --check
expect_eq "$status" 0 "status of --check on a good installation: $(cat "$work/out.txt" "$work/err.txt")"
expect_eq "$(cat "$work/out.txt")" 'Load check: 2 of 2 packages will load in Embarcadero RAD Studio 13 Florence (64-bit)' "--check's line"
rm "$work/florence/ide/Bin64/designide370.bpl"
run status --check
expect_eq "$status" 2 "status of --check without designide370.bpl"
grep -qxF "dclFMXpvxd37.bpl will not load in Embarcadero RAD Studio 13 Florence (64-bit): designide370.bpl not found (needed by dclFMXpvxd37.bpl); install it, or add the folder that holds it to the IDE's PATH" "$work/out.txt" ||
  fail "--check does not name the missing package: $(cat "$work/out.txt")"
expect_eq "$(tail -n 1 "$work/out.txt")" 'Load check: 1 of 2 packages will not load in Embarcadero RAD Studio 13 Florence (64-bit)' "--check's summary"
expect_eq "$(cat "$VR_REGISTRY_DIR/HKEY_CURRENT_USER.reg")" "$registry_before" "the registry after --check"
expect_eq "$(cat "$lib/recompile.log")" "$log_before" "the run log after --check"
run status --help --check
expect_eq "$status" 0 "status of --help --check"
grep -qF -- '--check' "$work/out.txt" || fail "the help does not tell of --check"
echo PASS
