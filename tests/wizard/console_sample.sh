# Sourced by the native console tests: their checks (fail, expect_eq), the
# wizard's run with its output kept in WORK (run), and lay_out_console_sample BUILD SOURCE WORK
# lays the sample installation out in WORK/sample with the native wizard in
# its library folder, registers the stand-in IDE in the registry store that
# VR_REGISTRY_DIR names, and sets `lib` to the library folder and `RootDir` to
# the stand-in IDE's folder.
lay_out_console_sample() {
  local build=$1 source=$2 work=$3 ide_key
  "$source/sample/lay-out.sh" "$work/sample" "$build" > "$work/layout.txt"
  lib=$work/sample/lib
  RootDir=$(sed -n 's/^RootDir=//p' "$work/layout.txt")
  ide_key=$(sed -n 's/^IdeKey=//p' "$work/layout.txt")
  cp "$build/wizard/recompile" "$lib/recompile"
  mkdir -p "$VR_REGISTRY_DIR"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\%s]\r\n"RootDir"="%s"\r\n' \
    "$ide_key" "$RootDir" > "$VR_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
}

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"; }
run() { # STATUS-VARIABLE ARGS: runs the wizard, keeps its output
  local code=0
  "$lib/recompile" "${@:2}" > "$work/out.txt" 2> "$work/err.txt" || code=$?
  printf -v "$1" '%s' "$code"
}
