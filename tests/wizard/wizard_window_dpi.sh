#!/usr/bin/env bash
# The wizard's windows at one screen scale under Wine: the prefix's
# "LogPixels" set before the Wine server starts, the layout test at that DPI,
# then screenshots of both windows to the build folder. Run it inside a
# virtual display, through scripts/wine-session, with WINEPREFIX naming a
# prefix for these tests alone.
# Usage: wizard_window_dpi.sh BUILD_DIR SOURCE_DIR DPI
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
dpi=$3
export VR_BUILD_DIR=$build

source "$source/tests/wizard/window_test.sh"
# The window drawn, and the whole screen cut to it: no window manager frames it.
# Usage: shot FILE WINDOW
shot() {
  drive paint "$2"
  import -window root "$work/root.png"
  convert "$work/root.png" -trim +repage "$shots/$1"
}

# The server reads the scale when it starts; it writes the registry when it ends.
wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null
wine_run reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null
wineserver -w
wine_run cmd /c ver > /dev/null 2>&1

VR_TEST_DPI=$dpi wine_run "$build/tests/wizard/wizard_window_layout_test.exe" --gtest_color=no |
  tr -d '\r'
[ "${PIPESTATUS[0]}" = 0 ] || exit 1

# The program itself, in a folder with two languages.
mkdir -p "$work/Res/English" "$work/Res/German"
cp "$build/wizard/recompile.exe" "$work/recompile.exe"
wine_run "$work/recompile.exe" &
wizard_pid=$!
drive wait splash 60 || { echo "FAIL: no warning window" >&2; exit 1; }
shot "wizard-splash-${dpi}dpi.png" splash
drive click splash 201
drive wait main 30 || { echo "FAIL: no wizard window" >&2; exit 1; }
shot "wizard-main-${dpi}dpi.png" main
drive key main escape
wait "$wizard_pid"
wizard_pid=
echo "PASS"
