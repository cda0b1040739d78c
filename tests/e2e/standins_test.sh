#!/usr/bin/env bash
# End-to-end checks of the stand-in IDE programs on the laid-out sample: the
# stand-in compilers on good, failing and warning packages, their output
# folders, and the stand-in resource compiler.
# Usage: standins_test.sh BUILD_DIR SOURCE_DIR. In the Windows build the
# programs run through $VR_RUNNER (scripts/wine-run) and take Windows paths.
set -uo pipefail
build=$1
source=$2
runner=${VR_RUNNER:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/standins_test.XXXXXX")
keeper=
if [ -n "$runner" ]; then
  # A Windows program that waits for input keeps Wine's server up between the
  # many short runs below, which would otherwise each start it anew; it ends
  # when its input closes. The runs must not inherit that input's write end.
  exec 3> >(exec "$runner" cmd >/dev/null 2>&1)
  keeper=$!
fi
trap 'exec 3>&-; [ -z "$keeper" ] || wait "$keeper"; rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A path as the programs of this build take it.
as_used() {
  if [ -n "$runner" ]; then printf 'Z:%s' "${1//\//\\}"; else printf '%s' "$1"; fi
}

# run DIR PROGRAM ARGS...: runs the program in DIR; its standard output (line
# ends as on POSIX) lands in $work/out, standard error in $work/err; sets $status.
run() {
  local dir=$1
  shift
  (cd "$dir" && $runner "$@") >"$work/out.raw" 2>"$work/err" 3>&-
  status=$?
  tr -d '\r' <"$work/out.raw" >"$work/out"
}

expect_status() { [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1"; }
expect_line() { grep -qF -- "$1" "$work/out" || fail "$2: no line with '$1' in: $(cat "$work/out")"; }
expect_no_line() { ! grep -qF -- "$1" "$work/out" || fail "$2: unexpected line with '$1'"; }
expect_file() { [ -f "$1" ] || fail "$2: $1 was not written"; }
expect_no_file() { [ ! -e "$1" ] || fail "$2: $1 should not exist"; }

layout=$work/layout
if ! "$source/sample/lay-out.sh" "$layout" "$build" >"$work/layout.txt" 3>&-; then
  echo "FAIL: the sample could not be laid out"
  exit 1
fi
lib=$layout/lib
dcc32=$layout/ide/Bin/dcc32.exe
dcc64=$layout/ide/Bin/dcc64.exe
tbcc=$lib/Res/tbcc.exe
# The options every compile of the recompile run passes.
common=(-B -M -Z '-$D-' -JPHNE -JL '-NSSystem;Xml;Data;Web;Soap;FMX;FMXTee')

# --- Every package of the sample compiles once its sources are gathered the
# way the action script gathers them into the per-IDE library folder.
libd=$lib/LibD18
mkdir "$libd"
cp "$lib"/Source/*.* "$lib"/Source/ChartPack/* "$lib"/Source/ExportPack/* \
  "$lib"/Source/PrintPack/* "$lib"/Res/English/*.pas "$libd/"
packages=0
for dpk in "$libd"/*.dpk; do
  name=$(basename "$dpk" .dpk)
  packages=$((packages + 1))
  run "$libd" "$dcc32" "$name.dpk" "${common[@]}" -DTeeChartStd
  expect_status 0 "$name"
  expect_line "Embarcadero Delphi for Win32 compiler version" "$name"
  expect_line " lines, 0.1 seconds" "$name"
  expect_no_line "Error:" "$name"
  expect_file "$libd/$name.bpl" "$name"
  expect_file "$libd/$name.dcp" "$name"
done
[ "$packages" -eq 10 ] || fail "the sample has $packages package sources, expected 10"
grep -qx 'Platform: Win32' <(tr -d '\r' <"$libd/FMXpvxd18.bpl") || fail "dcc32 BPL names no Win32"
grep -qx 'Units: pvxCore;pvxControls;pvxStrs' <(tr -d '\r' <"$libd/FMXpvxd18.bpl") ||
  fail "FMXpvxd18.bpl does not list its units"
grep -qx 'Defines: TeeChartStd' <(tr -d '\r' <"$libd/FMXpvxd18.dcp") || fail "the DCP lost the define"
# A BPL is a DLL of its platform importing the required packages: the IDE's
# with its suffix (from their DCPs in the IDE's lib folder), the library's own
# by their names.
[ "$(head -c 2 "$libd/dclFMXpvxd18.bpl")" = MZ ] || fail "dclFMXpvxd18.bpl is no DLL"
grep -qax 'Requires: rtl180.bpl;fmx180.bpl;designide180.bpl;FMXpvxd18.bpl' <(tr -d '\r' <"$libd/dclFMXpvxd18.bpl") ||
  fail "dclFMXpvxd18.bpl does not import the required packages"
# Each BPL exports an entry point per unit it contains, in Delphi's mangled
# form, and imports from a required package those of the units its DCP lists
# (built again, since the loop above may have built it before FMXpvxd18.dcp).
run "$libd" "$dcc32" dclFMXpvxd18.dpk "${common[@]}"
expect_status 0 "dclFMXpvxd18 after FMXpvxd18"
for unit in Pvxcore Pvxcontrols Pvxstrs; do
  grep -qaF "@$unit@Initialization\$qqrv" "$libd/FMXpvxd18.bpl" || fail "FMXpvxd18.bpl does not export @$unit@"
  grep -qaF "@$unit@Initialization\$qqrv" "$libd/dclFMXpvxd18.bpl" || fail "dclFMXpvxd18.bpl does not import @$unit@"
done
for unit in System Fmx@Types Designintf; do
  grep -qaF "@$unit@Initialization\$qqrv" "$libd/dclFMXpvxd18.bpl" || fail "dclFMXpvxd18.bpl does not import @$unit@"
done
for package in rtl180 fmx180 designide180; do
  [ -f "$layout/ide/Bin/$package.bpl" ] && [ -f "$layout/ide/Bin64/$package.bpl" ] ||
    fail "the stand-in IDE lacks $package.bpl"
done
grep -qx 'Bpl: fmx180.bpl' <(tr -d '\r' <"$layout/ide/lib/win64/release/fmx.dcp") || fail "fmx.dcp does not name its BPL"

# --- Directives in the package source: name | directive lines | exit status |
# BPL written (yes, no, kept) | a line the output must hold | a line it must not hold.
cases=$work/cases
mkdir "$cases"
printf 'unit U;\r\ninterface\r\nimplementation\r\nend.\r\n' >"$cases/U.pas"
while IFS='|' read -r name directives expected bpl present absent; do
  {
    printf 'package %s;\r\n\r\nrequires\r\n  rtl;\r\n' "$name"
    printf '%b' "$directives"
    printf 'contains\r\n  U in '"'"'U.pas'"'"';\r\n\r\nend.\r\n'
  } >"$cases/$name.dpk"
  printf 'old build' >"$cases/$name.bpl"
  touch -d '2020-01-01' "$cases/$name.bpl"
  run "$cases" "$dcc32" "$name.dpk" "${common[@]}"
  expect_status "$expected" "$name"
  if [ "$bpl" = yes ]; then
    [ "$(head -c 2 "$cases/$name.bpl")" = MZ ] || fail "$name: the BPL was not written as a DLL"
    expect_file "$cases/$name.dcp" "$name"
  else # "no", or "kept" for a build that succeeds without writing them
    [ "$(cat "$cases/$name.bpl")" = 'old build' ] || fail "$name: the earlier BPL was touched"
    expect_no_file "$cases/$name.dcp" "$name"
    [ "$bpl" = kept ] || expect_no_line " lines, " "$name"
  fi
  IFS='^' read -ra lines <<<"$present"
  for line in "${lines[@]}"; do expect_line "$line" "$name"; done
  [ -z "$absent" ] || expect_no_line "$absent" "$name"
done <<'CASES'
Good||0|yes| lines, 0.1 seconds|Error:
Error|{standin: Error: E2003 Undeclared identifier: 'Foo'}\r\n{standin: Hint: H2164 Variable 'X' is declared but never used}\r\n|1|no|Error.dpk(5) Error: E2003 Undeclared identifier: 'Foo'^Error.dpk(6) Hint: H2164|
Fatal|{standin: Fatal: F1026 File not found: 'pvxData.inc'}\r\n{standin: Hint: H2164 Variable 'X' is declared but never used}\r\n|1|no|Fatal.dpk(5) Fatal: F1026 File not found: 'pvxData.inc'|Hint:
WarningsOnly|{standin: Warning: W1000 Symbol 'Old' is deprecated}\r\n{standin: Hint: H2077 Value assigned to 'Y' never used}\r\n|0|yes|WarningsOnly.dpk(5) Warning: W1000 Symbol 'Old' is deprecated^WarningsOnly.dpk(6) Hint: H2077|Error:
HintsOnly|{standin: Hint: H2077 Value assigned to 'Y' never used}\r\n|0|yes|HintsOnly.dpk(5) Hint: H2077|Error:
ExitOnly|{standin: exit 3}\r\n|3|no||Error:
ExitWithOutputs|{standin: outputs always}\r\n{standin: exit 3}\r\n|3|yes||Error:
NoOutputs|{standin: outputs never}\r\n|0|kept| lines, 0.1 seconds|Error:
AgedOutputs|{standin: outputs aged 3600}\r\n|0|yes| lines, 0.1 seconds|Error:
Paused|{standin: pause 1}\r\n|0|yes| lines, 0.1 seconds|Error:
UnknownOutputs|{standin: outputs sometimes}\r\n|1|no|UnknownOutputs.dpk(5) Fatal: unknown outputs directive 'sometimes'|
MissingUnit|{ the contains clause below names a unit that is not there }\r\ncontains Gone;\r\n|1|no|MissingUnit.dpk(6) Fatal: F2613 Unit 'Gone' not found.|
UnknownDirective|{standin: Eror: typo}\r\n|1|no|UnknownDirective.dpk(5) Fatal: unknown stand-in directive 'Eror: typo'|
CASES
for output in AgedOutputs.bpl AgedOutputs.dcp; do
  [ -n "$(find "$cases/$output" -mmin +50 -mmin -70)" ] || fail "$output is not an hour old"
done

# --- Output folders: -LE for the BPL, -LN for the DCP; a missing one is fatal.
mkdir "$cases/bpl" "$cases/dcp"
rm -f "$cases/Good.bpl" "$cases/Good.dcp"
run "$cases" "$dcc32" Good "-LE$(as_used "$cases/bpl")" "-LN$(as_used "$cases/dcp")"
expect_status 0 "-LE/-LN"
expect_file "$cases/bpl/Good.bpl" "-LE"
expect_file "$cases/dcp/Good.dcp" "-LN"
expect_no_file "$cases/Good.bpl" "-LE"
run "$cases" "$dcc32" Good.dpk "-LE$(as_used "$cases/missing")"
expect_status 1 "missing -LE folder"
expect_line "Fatal: F1039 Could not create output file" "missing -LE folder"

# --- Bad command lines: a missing package source, an unknown option.
run "$cases" "$dcc32" Nowhere.dpk
expect_status 1 "missing package"
expect_line "Fatal: F1026 File not found: 'Nowhere.dpk'" "missing package"
run "$cases" "$dcc32" Good.dpk -Xyz
expect_status 1 "unknown option"
expect_line "Fatal: Unknown option '-Xyz'" "unknown option"

# --- The x64 compiler on the command text exactly as the compile action
# writes it: the search list in quotes with empty places, a bare -D at the end.
# The unit is found on the search path, whatever its letter case. The Windows
# build runs it as run.bat through the command interpreter; natively the quotes
# stay in the arguments, as a runner that does not strip them passes them on.
mkdir "$cases/extra"
printf 'unit Extra;\r\nend.\r\n' >"$cases/extra/extra.PAS"
printf 'package SearchPath;\r\n\r\ncontains\r\n  Extra;\r\n\r\nend.\r\n' >"$cases/SearchPath.dpk"
args=(SearchPath.dpk "${common[@]}" "-U\";$(as_used "$cases/extra");\"" '-I";;"' '-R";;"' -D)
if [ -n "$runner" ]; then
  printf 'cd /d "%s\\"\r\n"%s" %s' "$(as_used "$cases")" "$(as_used "$dcc64")" "${args[*]}" >"$work/run.bat"
  run "$cases" cmd /c "$(as_used "$work/run.bat")"
else
  run "$cases" "$dcc64" "${args[@]}"
fi
expect_status 0 "run.bat"
expect_line "Embarcadero Delphi for Win64 compiler version" "run.bat"
expect_file "$cases/SearchPath.bpl" "run.bat"
grep -qx 'Platform: Win64' <(tr -d '\r' <"$cases/SearchPath.bpl") || fail "dcc64's BPL names no Win64"
grep -qx 'Defines: ' <(tr -d '\r' <"$cases/SearchPath.bpl") || fail "a bare -D defined something"

# --- The resource compiler, run in the language folder as the recompile run does.
german=$lib/Res/German
for input in pvxrcDesgn pvxrcStrings pvxrcExports; do
  run "$german" "$tbcc" "$input.xml"
  expect_status 0 "tbcc $input"
  expect_line "$input.xml -> $input.res" "tbcc $input"
  expect_file "$german/$input.res" "tbcc $input"
done
header=$(od -An -tx1 -N32 "$german/pvxrcDesgn.res" | tr -d ' \n')
[ "$header" = "00000000""20000000""ffff0000""ffff0000""00000000""00000000""00000000""00000000" ] ||
  fail "pvxrcDesgn.res does not begin with the empty resource entry: $header"
grep -qF 'Panel bearbeiten' "$german/pvxrcDesgn.res" || fail "pvxrcDesgn.res lost its input"
run "$german" "$tbcc" pvxrcMissing.xml
[ "$status" -ne 0 ] || fail "tbcc accepted a missing input"
grep -qF "pvxrcMissing.xml" "$work/err" || fail "tbcc's error names no file: $(cat "$work/err")"
run "$german" "$tbcc" pvxStrs.pas
[ "$status" -ne 0 ] || fail "tbcc accepted a Pascal unit as XML"
run "$german" "$tbcc"
expect_status 2 "tbcc without input"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
