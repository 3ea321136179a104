# The IWAD zeph-run gives a stand-in port: found in Steam's folder of a scratch HOME, then in a
# folder of XDG_DATA_DIRS before it; the one set in zeph-run.conf (doom_iwad) before both; a set
# one that is missing or no full game refused in one line with status 2, and nothing started.
source "$(dirname "$0")/lib.sh" "$@"
RUN="$(dirname "$ZEPH")/zeph-run"
make_collection
COLL="$WORK/collection"
HOME_DIR="$WORK/home"
STEAM="$HOME_DIR/.steam/root/steamapps/common"

mkdir -p "$WORK/port" "$HOME_DIR"
cat > "$WORK/port/chocolate-doom" <<PORT
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/port.args"
PORT
chmod +x "$WORK/port/chocolate-doom"
# An IWAD with a directory of the maps given, each empty.
iwad() {
    local file=$1 count=$(($# - 1)) map
    mkdir -p "$(dirname "$file")"
    {
        printf 'IWAD'
        printf "\\$(printf '%03o' "$count")\\000\\000\\000\\014\\000\\000\\000"
        for map in "${@:2}"; do printf '\014\000\000\000\000\000\000\000%s\000\000\000\000' "$map"; done
    } > "$file"
}
# The last launch: CANYON RUN, a DOOM mission of the demo's CD.
printf 'id = 1\r\nkind = mission\r\ngame = DOOM\r\ngame_folder = C:\\DOOM\r\narchive = DOOM\\WADS-A-C\\CANYON.ZIP\r\nfile = CANYON.WAD\r\n' \
    > "$COLL/ZEPHLAST.INI"
conf() {
    printf 'cdrom = cd\nc_drive = dos\ndoom_port = %s\n%s\n' "$WORK/port/chocolate-doom" "${1:-}" > "$COLL/zeph-run.conf"
}
again() {
    rm -f "$WORK/port.args"
    (cd "$COLL" && env -u DOOMWADDIR -u DOOMWADPATH -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$HOME_DIR" \
        XDG_DATA_DIRS="$WORK/share:$WORK/more" DISPLAY=:0 "$RUN" again 2>&1)
}
iwad_given() { sed -n '/^-iwad$/{n;p;q}' "$WORK/port.args" 2>/dev/null; }

conf
iwad "$STEAM/Ultimate Doom/base/DOOM.WAD" E1M1 E2M1
out=$(again) || fail "again on Steam's IWAD: $out"
[ "$(iwad_given)" = "$STEAM/Ultimate Doom/base/DOOM.WAD" ] || fail "not Steam's IWAD: $(cat "$WORK/port.args")"

iwad "$WORK/more/games/doom/doom.wad" E1M1 E2M1
out=$(again) || fail "again on the data folder's IWAD: $out"
[ "$(iwad_given)" = "$WORK/more/games/doom/doom.wad" ] || fail "not the data folder's IWAD: $(cat "$WORK/port.args")"

iwad "$WORK/mine/doomu.wad" E1M1 E2M1 E4M1
conf "doom_iwad = $WORK/mine/doomu.wad"
out=$(again) || fail "again on the set IWAD: $out"
[ "$(iwad_given)" = "$WORK/mine/doomu.wad" ] || fail "not the set IWAD: $(cat "$WORK/port.args")"

iwad "$WORK/mine/doom1.wad" E1M1 E1M2
for setting in "doom_iwad = $WORK/mine/gone.wad|no file" "doom_iwad = $WORK/mine/doom1.wad|is not a full DOOM IWAD" \
    "doom_iwad = mine/doomu.wad|is not a whole path"; do
    conf "${setting%|*}"
    out=$(again); rc=$?
    [ "$rc" = 2 ] && [ "$(echo "$out" | wc -l)" = 1 ] || fail "${setting%|*}: status $rc, said $out"
    echo "$out" | grep -qF "doom_iwad: " && echo "$out" | grep -qF "${setting#*|}" || fail "${setting%|*}: said $out"
    [ ! -e "$WORK/port.args" ] || fail "${setting%|*}: the port was started with $(cat "$WORK/port.args")"
done
echo "iwad_places: ok"
