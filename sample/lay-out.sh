#!/usr/bin/env bash
# Lays the sample installation and a stand-in IDE out in a fresh folder:
#   DEST/lib   the library's installation folder (the wizard's WorkDir), with
#              Res/tbcc.exe, the stand-in resource compiler
#   DEST/ide   the IDE's root folder (its RootDir) with Bin/dcc32.exe,
#              Bin/dcc64.exe and an empty Bin64 for x64 runtime packages
#   DEST/docs  a shared documents folder holding "RAD Studio/<BDS number>", the
#              parent of the IDE's BPL and DCP folders
# and prints, as NAME=value lines, the folders and the key to register the IDE
# under. BUILD_DIR is a native or Windows build folder that holds the built
# stand-ins (targets standin_dcc32, standin_dcc64, standin_tbcc); the paths are
# printed in the form that build's programs take (Z:\... for Windows ones).
set -euo pipefail

usage() {
  echo "Usage: $0 [--compiler N] DEST BUILD_DIR" >&2
  echo "  N: the IDE's compiler number, 18 (XE4, the default) to 26 (10.3)" >&2
  exit 2
}

compiler=18
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --compiler) [ $# -ge 2 ] || usage; compiler=$2; shift 2 ;;
    -*) usage ;;
    *) args+=("$1"); shift ;;
  esac
done
[ ${#args[@]} -eq 2 ] || usage
dest=${args[0]}
tools=${args[1]}/sample/standins

# BDS numbers of compilers 18 to 26; there is no 13.0.
bds_numbers=(11.0 12.0 14.0 15.0 16.0 17.0 18.0 19.0 20.0)
case $compiler in
  18|19|20|21|22|23|24|25|26) bds=${bds_numbers[compiler - 18]} ;;
  *) echo "lay-out: compiler number must be 18 to 26, not '$compiler'" >&2; exit 2 ;;
esac

for tool in dcc32.exe dcc64.exe tbcc.exe; do
  if [ ! -f "$tools/$tool" ]; then
    echo "lay-out: $tools/$tool is missing; build the targets standin_dcc32 standin_dcc64 standin_tbcc first" >&2
    exit 1
  fi
done
if [ -e "$dest" ] && [ -n "$(ls -A "$dest")" ]; then
  echo "lay-out: $dest is not empty; give a fresh folder" >&2
  exit 1
fi

sample=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dest/lib" "$dest/ide/Bin" "$dest/ide/Bin64" "$dest/docs/RAD Studio/$bds"
dest=$(cd "$dest" && pwd -P)
cp -R "$sample/install/." "$dest/lib/"
cp "$tools/dcc32.exe" "$tools/dcc64.exe" "$dest/ide/Bin/"
cp "$tools/tbcc.exe" "$dest/lib/Res/tbcc.exe"

# The package sources are written for compiler 18; another IDE gets them
# under its own number, in the file names and in the names they use.
if [ "$compiler" != 18 ]; then
  find "$dest/lib/Source" -name '*18.dpk' | while read -r package; do
    sed -i "s/\(FMXpvx[A-Za-z]*d\)18\b/\1$compiler/g" "$package"
    mv "$package" "${package%18.dpk}$compiler.dpk"
  done
fi

# Windows programs see the Linux file system as drive Z:.
if [ "$(head -c 2 "$tools/dcc32.exe")" = MZ ]; then
  as_used() { printf 'Z:%s' "${1//\//\\}"; }
  sep='\'
else
  as_used() { printf '%s' "$1"; }
  sep=/
fi

echo "WorkDir=$(as_used "$dest/lib")$sep"
echo "RootDir=$(as_used "$dest/ide")"
echo "CommonDocuments=$(as_used "$dest/docs")"
echo "IdeKey=SOFTWARE\\Embarcadero\\BDS\\$bds"
echo "LibDir=LibD$compiler"
