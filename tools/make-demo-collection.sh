#!/usr/bin/env bash
# make-demo-collection.sh BUILD_DIR TARGET: a playable copy of the demo collection in TARGET.
# The help file comes from the build, and the stand-in game programs and unpacker (built with
# nasm for the DOS tests) stand in for the real games in its DOS tree.
set -euo pipefail
build=$(cd "$1" && pwd)
target=$2
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../demo" && pwd)
stand_ins="$build/tests/dos"

mkdir -p "$target"
cp -r "$source/." "$target/"
rm -f "$target/help.txt"
cp "$build/ZEPH.HLP" "$target/"
[ -f "$stand_ins/GAME.COM" ] || { echo "no stand-in programs in $stand_ins (nasm and dosbox are needed)" >&2; exit 1; }
mkdir -p "$target/dos/TOOLS"
cp "$stand_ins/UNZIP.COM" "$target/dos/TOOLS/PKUNZIP.EXE"
while read -r folder program; do
    cp "$stand_ins/GAME.COM" "$target/dos/$folder/$program"
done <<'GAMES'
DOOM DOOM.EXE
DOOM2 DOOM2.EXE
ROTT SETUP.EXE
DESCENT DESCENT.EXE
WOLF3D WOLF3D.EXE
SPEAR SPEAR.EXE
HERETIC HERETIC.EXE
GAMES
