#!/usr/bin/env bash
# Lays the sample installation and a stand-in IDE out in a fresh folder:
#   DEST/lib   the library's installation folder (the wizard's WorkDir), with
#              Res/tbcc.exe, the stand-in resource compiler
#   DEST/ide   the IDE's root folder (its RootDir) with Bin/dcc32.exe,
#              Bin/dcc64.exe and Bin64 for x64 runtime packages, or with
#              --x64-ide holding the 64-bit IDE's program bds.exe; the IDE's
#              own packages (rtl, fmx, designide with the IDE's suffix, the
#              compiler number x 10) built by the stand-in compilers as DLLs
#              in Bin (x86) and Bin64 (x64), their DCPs in lib/win32/release
#              and lib/win64/release, their sources in source
#   DEST/docs  a shared documents folder holding the IDE's shared folder
#              ("RAD Studio/<BDS number>" up to 10.3, "Embarcadero/Studio/<BDS
#              number>" from 10.4 on), the parent of its BPL and DCP folders
#              (which an IDE from 10.4 on has made already, with their Win64)
# and prints, as NAME=value lines, the folders and the key to register the IDE
# under. BUILD_DIR is a native or Windows build folder that holds the built
# stand-ins (targets standin_dcc32, standin_dcc64, standin_tbcc, and
# standin_bds for --x64-ide); the paths are printed in the form that build's
# programs take (Z:\... for Windows ones).
set -euo pipefail

usage() {
  echo "Usage: $0 [--compiler N] [--x64-ide] DEST BUILD_DIR" >&2
  echo "  N: the IDE's compiler number, 18 (XE4, the default) to 29 (12 Athens), or 37 (13 Florence)" >&2
  echo "  --x64-ide: the IDE has its 64-bit edition (RAD Studio 12.3 and later)" >&2
  exit 2
}

compiler=18
x64_ide=no
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --compiler) [ $# -ge 2 ] || usage; compiler=$2; shift 2 ;;
    --x64-ide) x64_ide=yes; shift ;;
    -*) usage ;;
    *) args+=("$1"); shift ;;
  esac
done
[ ${#args[@]} -eq 2 ] || usage
dest=${args[0]}
tools=${args[1]}/sample/standins

# The BDS number of each compiler number: there is no 13.0, and 13 Florence
# took its compiler's number (37.0).
case $compiler in
  18) bds=11.0 ;; 19) bds=12.0 ;; 20) bds=14.0 ;; 21) bds=15.0 ;; 22) bds=16.0 ;;
  23) bds=17.0 ;; 24) bds=18.0 ;; 25) bds=19.0 ;; 26) bds=20.0 ;; 27) bds=21.0 ;;
  28) bds=22.0 ;; 29) bds=23.0 ;; 37) bds=37.0 ;;
  *) echo "lay-out: compiler number must be 18 to 29 or 37, not '$compiler'" >&2; exit 2 ;;
esac
if [ "$compiler" -le 26 ]; then
  shared="RAD Studio/$bds"
else
  shared="Embarcadero/Studio/$bds"
fi

needed=(dcc32.exe dcc64.exe tbcc.exe)
[ $x64_ide = no ] || needed+=(bds.exe)
for tool in "${needed[@]}"; do
  if [ ! -f "$tools/$tool" ]; then
    echo "lay-out: $tools/$tool is missing; build the targets standin_dcc32 standin_dcc64 standin_tbcc standin_bds first" >&2
    exit 1
  fi
done
if [ -e "$dest" ] && [ -n "$(ls -A "$dest")" ]; then
  echo "lay-out: $dest is not empty; give a fresh folder" >&2
  exit 1
fi

sample=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$tools" && pwd)
# Windows programs see the Linux file system as drive Z: and run under Wine.
if [ "$(head -c 2 "$tools/dcc32.exe")" = MZ ]; then
  as_used() { printf 'Z:%s' "${1//\//\\}"; }
  sep='\'
  run_tool() { "$sample/../scripts/wine-run" "$@"; }
else
  as_used() { printf '%s' "$1"; }
  sep=/
  run_tool() { "$@"; }
fi

mkdir -p "$dest/lib" "$dest/ide/Bin" "$dest/ide/Bin64" "$dest/docs/$shared"
dest=$(cd "$dest" && pwd -P)
cp -R "$sample/install/." "$dest/lib/"
cp "$tools/dcc32.exe" "$tools/dcc64.exe" "$dest/ide/Bin/"
# From 10.4 on the installed IDE has its package folders for both platforms.
if [ "$compiler" -gt 26 ]; then
  mkdir -p "$dest/docs/$shared/Bpl/Win64" "$dest/docs/$shared/Dcp/Win64"
fi
# The 64-bit IDE's folder is the one that receives x64 runtime packages
# ("bin64" and "Bin64" name it alike).
[ $x64_ide = no ] || cp "$tools/bds.exe" "$dest/ide/Bin64/bds.exe"
cp "$tools/tbcc.exe" "$dest/lib/Res/tbcc.exe"

# The package sources are written for compiler 18; another IDE gets them
# under its own number, in the file names and in the names they use.
if [ "$compiler" != 18 ]; then
  find "$dest/lib/Source" -name '*18.dpk' | while read -r package; do
    sed -i "s/\(FMXpvx[A-Za-z]*d\)18\b/\1$compiler/g" "$package"
    mv "$package" "${package%18.dpk}$compiler.dpk"
  done
fi

# The IDE's own packages, built as the IDE's makers build them: each with
# the IDE's suffix, x86 into Bin and x64 into Bin64, the DCPs into lib.
mkdir -p "$dest/ide/source" "$dest/ide/lib/win32/release" "$dest/ide/lib/win64/release"
for source in "$sample/ide/"*; do
  sed "s/{\$LIBSUFFIX '180'}/{\$LIBSUFFIX '${compiler}0'}/" "$source" >"$dest/ide/source/$(basename "$source")"
done
for bits in 32 64; do
  bin=Bin
  [ $bits = 32 ] || bin=Bin64
  for package in rtl fmx designide; do
    output=$dest/ide/source/dcc.txt
    if ! (cd "$dest/ide/source" && run_tool "$tools/dcc$bits.exe" $package.dpk \
            "-LE$(as_used "$dest/ide/$bin")" "-LN$(as_used "$dest/ide/lib/win$bits/release")" >"$output" 2>&1); then
      cat "$output" >&2
      echo "lay-out: the stand-in dcc$bits could not build the IDE's package $package" >&2
      exit 1
    fi
    rm "$output"
  done
done

echo "WorkDir=$(as_used "$dest/lib")$sep"
echo "RootDir=$(as_used "$dest/ide")"
echo "CommonDocuments=$(as_used "$dest/docs")"
echo "IdeKey=SOFTWARE\\Embarcadero\\BDS\\$bds"
echo "LibDir=LibD$compiler"
