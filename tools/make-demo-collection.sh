#!/usr/bin/env bash
# make-demo-collection.sh BUILD_DIR TARGET: a playable demo collection in TARGET, built by
# zeph-make-collection from the made-up level archives of demo/levels.txt, with the DUMMY music
# line of demo/extras that no archive gives. The help file comes from the build, and the
# stand-in game programs and unpacker (built with nasm for the DOS tests) stand in for the real
# games in its DOS tree.
set -euo pipefail
build=$(cd "$1" && pwd)
target=$2
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../demo" && pwd)
stand_ins="$build/tests/dos"

levels=$(mktemp -d)
trap 'rm -rf "$levels"' EXIT
"$build/zeph-make-demo-levels" "$source/levels.txt" "$levels"
mkdir -p "$target"
# The collection's own settings; the builder writes only what is missing.
cp "$source/DRIVES.DAT" "$source/ZEPH.BAT" "$source/zeph-run.conf" "$target/"
cp -r "$source/dos" "$target/"
"$build/zeph-make-collection" -q --solutions "$levels/solves" --extras "$source/extras" "$levels/games" "$target" \
    > /dev/null || { echo "zeph-make-collection could not build the demo collection" >&2; exit 1; }
if [ ! -f "$stand_ins/GAME.COM" ]; then
    echo "no stand-in programs in $stand_ins (nasm and dosbox are needed): the demo has no DOS games" >&2
    exit 0
fi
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
