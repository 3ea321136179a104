# The whole road from level archives to a game: a collection built by zeph-make-collection from
# a few archives, a mission picked in zeph in a real terminal, its batch files run in DOSBox;
# the archive and member PLAYIT.BAT names are on the CD, as a real unzip lists them.
source "$(dirname "$0")/lib.sh" "$@"
command -v dosbox >/dev/null || fail "dosbox is not installed (make deps installs it)"
BUILDER="$(dirname "$ZEPH")/zeph-make-collection"

mkdir -p "$WORK/levels/doom2" "$WORK/levels/heretic"
python3 - "$WORK/levels" <<'PY'
import struct, sys, zipfile
def wad(marker):
    return b"PWAD" + struct.pack("<II", 1, 12) + struct.pack("<II8s", 12, 0, marker.encode())
root = sys.argv[1]
with zipfile.ZipFile(f"{root}/doom2/canyonlands.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("maps/Canyonlands.wad", wad("MAP01"))
with open(f"{root}/doom2/canyonlands.txt", "w") as t:
    t.write("Title       : Canyon Run\nDescription : A long run down a dry canyon\n")
with zipfile.ZipFile(f"{root}/doom2/bunker.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("BUNKER.WAD", wad("MAP01"))
with zipfile.ZipFile(f"{root}/heretic/serpent.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("SERPENT.WAD", wad("E1M1"))
PY
"$BUILDER" -q "$WORK/levels" "$WORK/collection" > "$WORK/report" || fail "the build failed: $(cat "$WORK/report")"
grep -q "HERETIC.DAT" "$WORK/report" || fail "no HERETIC line: $(cat "$WORK/report")"

start_zeph "$WORK/collection" NO_COLOR=1
wait_for "3D GAMES FRONT END LOADER"
keys Down Down Down Enter
wait_for "MISSIONS FROM LETTER A TO C"
keys Down Enter
wait_for "CANYON RUN - A long run down a dry canyon"
keys C Enter
# No archive gave music or sounds: neither question is asked (no key answers one here), and
# the pick goes straight on to the launch.
for add_on in MUSIC2.DAT SOUNDS2.DAT; do
    [ ! -s "$WORK/collection/$add_on" ] || fail "$add_on has lines: $(cat "$WORK/collection/$add_on")"
done
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"

make_dos_world
rm -rf "$DOS_D" && cp -r "$WORK/collection/cd" "$DOS_D"
install_game DOOM2 DOOM2.EXE
run_dos E "" PLAYIT.BAT
log=$(tr -d '\r' < "$DOS_C/LOG.TXT")
unpack=$(echo "$log" | grep PKUNZIP) || fail "nothing unpacked: $log"
set -- $(echo "$unpack" | cut -d'|' -f3)
archive=$(echo "$1" | sed 's/^D:\\//; s/\\/\//g')ZIP
[ -f "$DOS_D/$archive" ] || fail "PLAYIT.BAT unpacks $1, which is not on the CD"
unzip -l "$DOS_D/$archive" | grep -q " $2\$" || fail "$archive holds no $2: $(unzip -l "$DOS_D/$archive")"
echo "$log" | grep -q "C:\\\\DOOM2\\\\DOOM2.EXE|C:\\\\DOOM2| -FILE $2" || fail "the game did not start with $2: $log"
canyon() { grep "CANYON RUN" "$WORK/collection/DOOM2A-C.DAT" | cut -c13; }
[ "$(canyon)" = "*" ] || fail "the pick is not marked: $(cat "$WORK/collection/DOOM2A-C.DAT")"

"$BUILDER" -q "$WORK/levels" "$WORK/collection" > /dev/null || fail "the rebuild failed"
[ "$(canyon)" = "*" ] || fail "the rebuild lost the mark"
echo "collection road: ok"
