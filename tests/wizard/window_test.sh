# Shared by the window test scripts beside it (sourced, not run): with build
# and source set, a work folder removed at the end with the wizard that a
# test started (wizard_pid), Wine in the build folder's way, and the driver.
# The screenshots go to $shots.
shots=$build/tests/wizard
work=$(mktemp -d "$build/tests/wizard/window-test.XXXXXX")
wizard_pid=
cleanup() {
  [ -n "$wizard_pid" ] && kill "$wizard_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wine_run() { "$source/scripts/wine-run" "$@"; }
# The driver's printed lines end in CR LF.
drive() {
  wine_run "$build/tests/wizard/wizard_window_driver.exe" "$@" | tr -d '\r'
  return "${PIPESTATUS[0]}"
}
