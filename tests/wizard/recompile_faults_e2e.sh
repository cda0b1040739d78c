#!/usr/bin/env bash
# The native build's unattended run against an unlucky machine, on a laid-out
# sample installation: a full system folder (a small tmpfs; skipped where it
# cannot be mounted) and a missing one give exit status 2 with a pane line and
# keep the old package; a run killed while it writes a package leaves the old
# one, and the next run removes what the killed one left; a second run while
# one is under way is refused with exit status 1.
# Usage: recompile_faults_e2e.sh BUILD_DIR SOURCE_DIR KILL_WHILE_WRITING_LIBRARY
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
killer=$3
work=$(mktemp -d "$build/tests/wizard/faults-e2e.XXXXXX")
disk=$work/disk
first=
cleanup() {
  [ -z "$first" ] || kill "$first" 2>/dev/null || true
  mountpoint -q "$disk" && umount "$disk"
  rm -rf "$work"
}
trap cleanup EXIT
export VR_REGISTRY_DIR=$work/registry

# shellcheck source=console_sample.sh
source "$source/tests/wizard/console_sample.sh"
pane_has() { grep -qxF -- "$1" "$work/out.txt" || fail "no pane line '$1' in: $(cat "$work/out.txt" "$work/err.txt")"; }

lay_out_console_sample "$build" "$source" "$work"
good=$(printf 'g%.0s' $(seq 127)) # the good runtime package a run must not spoil

# --- A missing system folder is said: status 2, nothing created ---
export VR_SYSTEM_FOLDER=$work/windows/system32
run status English
expect_eq "$status" 2 "status with the system folder missing"
pane_has "Cannot deliver $VR_SYSTEM_FOLDER/FMXpvxd18.bpl: the folder $VR_SYSTEM_FOLDER does not exist"
pane_has 'FMXpvxd18.dpk not delivered!'
[ ! -e "$work/windows" ] || fail "the run created the system folder"

# --- A full system folder keeps the good package: status 2 ---
mkdir -p "$disk"
if mount -t tmpfs -o size=64k tmpfs "$disk" 2> "$work/mount.txt"; then
  export VR_SYSTEM_FOLDER=$disk
  printf '%s' "$good" > "$disk/FMXpvxd18.bpl"
  dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
  run status English
  expect_eq "$status" 2 "status with the system folder full"
  grep -qF "Cannot deliver $disk/FMXpvxd18.bpl: Cannot write file \"$disk/FMXpvxd18.bpl\". No space left on device" \
    "$work/out.txt" || fail "no line naming the full folder: $(cat "$work/out.txt")"
  pane_has 'FMXpvxd18.dpk not delivered!'
  expect_eq "$(cat "$disk/FMXpvxd18.bpl")" "$good" "the package in the full system folder"
  expect_eq "$(ls -A "$disk" | tr '\n' ' ')" "FMXpvxd18.bpl filler " "files in the full system folder"
  grep -qF "Cannot deliver $disk/FMXpvxd18.bpl" "$lib/recompile.log" || fail "the run log does not say it"
  umount "$disk"
else
  echo "skipping the full system folder: cannot mount a tmpfs: $(cat "$work/mount.txt")"
fi

# --- A run killed while it writes a package leaves the good one ---
export VR_SYSTEM_FOLDER=$work/sys
mkdir -p "$VR_SYSTEM_FOLDER"
printf '%s' "$good" > "$VR_SYSTEM_FOLDER/FMXpvxd18.bpl"
code=0
# The sanitizers' runtime, when the build has them, must let the library come first.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
LD_PRELOAD=$killer VR_KILL_WRITING_IN=$VR_SYSTEM_FOLDER "$lib/recompile" English \
  > "$work/out.txt" 2> "$work/err.txt" || code=$?
expect_eq "$code" 137 "status of the run killed while writing"
expect_eq "$(cat "$VR_SYSTEM_FOLDER/FMXpvxd18.bpl")" "$good" "the package after the kill"
left=$(ls -A "$VR_SYSTEM_FOLDER" | grep -v '^FMXpvxd18.bpl$' || true)
[[ $left =~ ^\.[0-9]+-0\.vrtmp$ ]] || fail "what the killed run left: '$left'"
# The next run removes it and delivers; the killed run's lock is gone with it.
run status English
expect_eq "$status" 0 "status of the run after the kill: $(cat "$work/err.txt")"
expect_eq "$(ls -A "$VR_SYSTEM_FOLDER")" FMXpvxd18.bpl "files in the system folder after the next run"
cmp -s "$VR_SYSTEM_FOLDER/FMXpvxd18.bpl" "$lib/LibD18/FMXpvxd18.bpl" || fail "the new package was not delivered"

# --- Two runs at once: the second is refused, status 1 ---
# The first run's resource compiler waits at a gate until the second has run.
mv "$lib/Res/tbcc.exe" "$work/tbcc.exe"
mkfifo "$work/gate" "$work/started"
cat > "$lib/Res/tbcc.exe" <<SCRIPT
#!/bin/sh
if [ -p "$work/gate" ]; then
  echo started > "$work/started"
  read line < "$work/gate"
  rm -f "$work/gate"
fi
exec "$work/tbcc.exe" "\$@"
SCRIPT
chmod +x "$lib/Res/tbcc.exe"
"$lib/recompile" English > "$work/first.txt" 2>&1 &
first=$!
read -r _ < "$work/started"
cp "$lib/recompile.log" "$work/log-before.txt"
run status English
echo go > "$work/gate"
code=0
wait "$first" || code=$?
holder=$first
first=
expect_eq "$status" 1 "status of the second run"
expect_eq "$(cat "$work/err.txt")" \
  "recompile: Another recompile is running in $lib (process $holder)" "the second run's error"
[ ! -s "$work/out.txt" ] || fail "the second run printed: $(cat "$work/out.txt")"
expect_eq "$code" 0 "status of the first run: $(cat "$work/first.txt")"
head -c "$(stat -c %s "$work/log-before.txt")" "$lib/recompile.log" | cmp -s - "$work/log-before.txt" ||
  fail "the second run changed the first one's run log"
echo PASS
