#!/usr/bin/env bash
# Mounts or unmounts the small file systems of the full-disk tests: a tmpfs
# of 256 KiB for each NAME below FOLDER, marked "mounted.mark" once mounted.
# Where mounting is not allowed (it needs root) it says so and ends with 0:
# the tests then skip.
# Usage: full_disks.sh mount FOLDER NAME...  |  full_disks.sh unmount FOLDER
set -uo pipefail
action=$1
folder=$2
shift 2
unmount_all() {
  for mount in "$folder"/*/; do
    mountpoint -q "$mount" && umount "$mount"
  done
  return 0
}
case $action in
  mount)
    unmount_all # left by an interrupted run
    for name in "$@"; do
      mkdir -p "$folder/$name"
      if ! mount -t tmpfs -o size=256k,mode=0777 tmpfs "$folder/$name" 2>"$folder/$name.error"; then
        echo "skipping the full-disk tests on $name: cannot mount a tmpfs: $(cat "$folder/$name.error")"
        continue
      fi
      touch "$folder/$name/mounted.mark"
    done
    ;;
  unmount) unmount_all ;;
  *) echo "Usage: $0 mount FOLDER NAME... | unmount FOLDER" >&2; exit 2 ;;
esac
