# Native play with a stand-in port that records what it is given: a DOOM mission picked in zeph
# is unpacked under the data folder, keyed by the CD-ROM, and handed to the port with the IWAD and
# a save folder of its own; the DOS game's folder is untouched; again (a stale copy unpacked anew,
# eight at once), cleanup, the port's status, the scratch of killed runs swept, each failure (one
# line, status 1, nothing started, nothing unpacked, nothing through a link), a patch's hostile
# name, and a solution in the pager without DOSBox.
source "$(dirname "$0")/lib.sh" "$@"
RUN="$(dirname "$ZEPH")/zeph-run"
make_collection
COLL="$WORK/collection"
DATA="$WORK/.local/share/zeph"  # HOME is $WORK in the pane
# The CD-ROM's key: the first sixteen hex digits of the SHA-256 of its canonical path.
KEY=$(printf '%s' "$(realpath "$COLL/cd")" | sha256sum | cut -c1-16)
MISSION="$DATA/missions/$KEY/DOOM/WADS-A-C/CANYON.ZIP"
SAVES="$DATA/saves/$KEY/DOOM/WADS-A-C/CANYON.ZIP"
# Saves from when the folders were keyed by the CD path alone: they move to the collection's.
mkdir -p "$DATA/saves/DOOM/WADS-A-C/CANYON.ZIP"
echo old > "$DATA/saves/DOOM/WADS-A-C/CANYON.ZIP/doomsav9.dsg"

mkdir -p "$WORK/port" "$WORK/iwads"
cat > "$WORK/port/chocolate-doom" <<PORT
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/port.args"
for f in "\$@"; do [ -f "\$f" ] && md5sum "\$f"; done > "$WORK/port.files"
exit \${PORT_STATUS:-0}
PORT
chmod +x "$WORK/port/chocolate-doom"
write_doom_iwad "$WORK/iwads/doom.wad"
cat > "$COLL/zeph-run.conf" <<CONF
cdrom = cd
c_drive = dos
doom_port = $WORK/port/chocolate-doom
heretic_port = $WORK/port/chocolate-doom
CONF
ENV="NO_COLOR=1 DISPLAY=:0 DOOMWADDIR=$WORK/iwads"

pick_canyon() { pick_canyon_with "$COLL" "$ENV ${1:-}" "$RUN --once"; }  # extra environment
run_again() { (cd "$COLL" && env HOME="$WORK" DISPLAY=:0 DOOMWADDIR="$WORK/iwads" "$@"); }

# The pick plays in the port: the IWAD, the line's WAD from the mission's folder, its saves.
dos_before=$(cd "$COLL/dos/DOOM" && find . -type f -exec md5sum {} + | sort)
[ "$(pick_canyon)" = 0 ] || fail "the native launch failed"
stop_tmux
expected="-iwad
$WORK/iwads/doom.wad
-file
$MISSION/CANYON.WAD
-savedir
$SAVES"
[ "$(cat "$WORK/port.args")" = "$expected" ] || fail "the port was given: $(cat "$WORK/port.args")"
wad_on_cd=$(unzip -p "$COLL/cd/DOOM/WADS-A-C/CANYON.ZIP" CANYON.WAD | md5sum | cut -d' ' -f1)
grep -q "^$wad_on_cd  $MISSION/CANYON.WAD" "$WORK/port.files" || fail "the WAD given is not the CD's: $(cat "$WORK/port.files")"
[ -d "$SAVES" ] || fail "no save folder for the mission"
[ "$(cat "$SAVES/doomsav9.dsg" 2>/dev/null)" = old ] && [ ! -e "$DATA/saves/DOOM/WADS-A-C/CANYON.ZIP" ] ||
    fail "the old saves did not move: $(find "$DATA/saves")"
dos_after=$(cd "$COLL/dos/DOOM" && find . -type f -exec md5sum {} + | sort)
[ "$dos_before" = "$dos_after" ] || fail "the DOS game's folder changed: $dos_after"

# again plays it the same way and passes on the port's status; cleanup keeps the saves and says
# how much it removed.
rm -f "$WORK/port.args"
touch "$SAVES/doomsav0.dsg"
run_again env PORT_STATUS=7 "$RUN" again; rc=$?
[ "$rc" = 7 ] || fail "again: the port's status 7 came back as $rc"
[ "$(cat "$WORK/port.args")" = "$expected" ] || fail "again gave: $(cat "$WORK/port.args")"
# A copy that no longer matches the CD is unpacked anew.
printf 'stale' > "$MISSION/CANYON.WAD"
run_again "$RUN" again || fail "again over a stale copy failed"
grep -q "^$wad_on_cd  $MISSION/CANYON.WAD" "$WORK/port.files" || fail "again played the stale copy"
# cleanup says what it removed: the line's one WAD, its bytes in units of 1000.
wad_bytes=$(unzip -p "$COLL/cd/DOOM/WADS-A-C/CANYON.ZIP" CANYON.WAD | wc -c)
amount=$(awk -v b="$wad_bytes" 'BEGIN { if (b < 1000) printf "%d bytes", b; else printf "%.1f kB", b / 1000 }')
out=$(run_again "$RUN" cleanup) || fail "cleanup failed"
[ "$out" = "removed 1 file ($amount) of DOOM\WADS-A-C\CANYON.ZIP; its saves are kept" ] || fail "cleanup said: $out"
[ ! -e "$MISSION" ] && [ -e "$SAVES/doomsav0.dsg" ] || fail "cleanup: the files stayed or the saves went"
# cleanup --all, from any folder and without settings, removes every collection's and keeps the saves.
run_again "$RUN" again || fail "again failed"
mkdir -p "$DATA/missions/0123456789abcdef/DOOM2/WADS-A-C/OTHER.ZIP"
echo other > "$DATA/missions/0123456789abcdef/DOOM2/WADS-A-C/OTHER.ZIP/OTHER.WAD"
out=$(cd "$WORK" && env HOME="$WORK" "$RUN" cleanup --all) || fail "cleanup --all failed: $out"
[ "$out" = "removed 2 files ($(awk -v b="$wad_bytes" 'BEGIN { printf "%.1f kB", (b + 6) / 1000 }')) of 2 missions; every save is kept" ] ||
    fail "cleanup --all said: $out"
[ ! -e "$MISSION" ] && [ ! -e "$DATA/missions/0123456789abcdef/DOOM2/WADS-A-C/OTHER.ZIP" ] &&
    [ -e "$SAVES/doomsav0.dsg" ] || fail "cleanup --all: the files stayed or the saves went"
out=$(run_again "$RUN" again --all 2>&1); rc=$?
[ "$rc" = 2 ] && echo "$out" | grep -qF -- "--all goes with cleanup only" || fail "again --all: $rc ($out)"

# Eight again at once with the mission's folder missing: each plays, no scratch is left.
for i in 1 2 3 4 5 6 7 8; do run_again "$RUN" again > "$WORK/again.$i" 2>&1 & done
failed=0
for job in $(jobs -p); do wait "$job" || failed=$((failed + 1)); done
[ "$failed" = 0 ] || fail "$failed of eight runs at once failed: $(cat "$WORK"/again.*)"
[ -z "$(find "$DATA" -name '.zeph-new-*')" ] || fail "scratch left: $(find "$DATA" -name '.zeph-new-*')"
grep -q "^$wad_on_cd  $MISSION/CANYON.WAD" "$WORK/port.files" || fail "the runs at once left no whole copy"

# A run killed half-way left its scratch: the next run of any kind, cleanup too, sweeps it.
sh -c 'exit 0' & gone=$!
wait $gone
killed="$(dirname "$MISSION")/.zeph-new-CANYON.ZIP.$gone"
mkdir -p "$killed"
head -c 100000 /dev/zero > "$killed/CANYON.WAD"
run_again "$RUN" cleanup || fail "cleanup failed"
[ ! -e "$killed" ] || fail "cleanup left a killed run's scratch"

# A link planted on the way: nothing is removed or unpacked through it.
mkdir -p "$WORK/precious/CANYON.ZIP"
echo mine > "$WORK/precious/CANYON.ZIP/precious.txt"
rm -rf "$DATA/missions/$KEY/DOOM/WADS-A-C"
ln -s "$WORK/precious" "$DATA/missions/$KEY/DOOM/WADS-A-C"
for command in cleanup again; do
    rm -f "$WORK/port.args"
    out=$(run_again "$RUN" $command 2>&1); rc=$?
    [ "$rc" = 1 ] && [ "$(echo "$out" | wc -l)" = 1 ] || fail "$command through a link: status $rc ($out)"
    [ "$(cat "$WORK/precious/CANYON.ZIP/precious.txt")" = mine ] && [ ! -e "$WORK/port.args" ] ||
        fail "$command went through the link"
done
rm "$DATA/missions/$KEY/DOOM/WADS-A-C"

# A hand-made record naming the whole game removes nothing.
run_again "$RUN" again >/dev/null || fail "again failed"
cp "$COLL/ZEPHLAST.INI" "$WORK/record.orig"
sed -i 's/^archive = .*/archive = DOOM\r/' "$COLL/ZEPHLAST.INI"
out=$(run_again "$RUN" cleanup 2>&1); rc=$?
[ "$rc" = 1 ] && echo "$out" | grep -qF "is no launch of zeph's" || fail "a record of the whole game: $rc ($out)"
[ -e "$MISSION/CANYON.WAD" ] || fail "a record of the whole game removed a mission"
cp "$WORK/record.orig" "$COLL/ZEPHLAST.INI"

# A patch whose name would retitle the terminal is left out, said with its bytes shown.
run_again "$RUN" cleanup || fail "cleanup failed"
cp "$COLL/cd/DOOM/WADS-A-C/CANYON.ZIP" "$WORK/CANYON.ZIP"
python3 - "$COLL/cd/DOOM/WADS-A-C/CANYON.ZIP" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'a') as z:
    z.writestr('\x1b]0;owned\x07.deh', 'Patch File for DeHackEd v3.0\n')
PY
out=$(run_again "$RUN" again 2>&1) || fail "again with a hostile patch failed: $out"
echo "$out" | grep -qF 'the patch \x1b]0;owned\x07.deh in DOOM\WADS-A-C\CANYON.ZIP is left out' ||
    fail "the hostile patch was not said: $out"
! grep -q "$(printf '\033')" "$WORK/port.args" && ! echo "$out" | grep -q "$(printf '\033')" ||
    fail "a control byte reached the port or the terminal"
[ "$(cat "$WORK/port.args")" = "$expected" ] || fail "with a hostile patch the port was given: $(cat "$WORK/port.args")"
cp "$WORK/CANYON.ZIP" "$COLL/cd/DOOM/WADS-A-C/CANYON.ZIP"
run_again "$RUN" cleanup || fail "cleanup failed"

# Without an absolute HOME or XDG_DATA_HOME nothing is unpacked, in the collection or anywhere.
listing=$(cd "$COLL" && find . | sort)
for home in "-u HOME" "HOME=" "HOME=home"; do
    out=$(cd "$COLL" && env $home XDG_DATA_HOME=data DISPLAY=:0 DOOMWADDIR="$WORK/iwads" "$RUN" again 2>&1); rc=$?
    [ "$rc" = 1 ] && [ "$(echo "$out" | wc -l)" = 1 ] && echo "$out" | grep -qF "set HOME or XDG_DATA_HOME" ||
        fail "$home: status $rc ($out)"
    [ "$listing" = "$(cd "$COLL" && find . | sort)" ] || fail "$home: the collection changed"
done

# Each failure: one line, status 1, the port not started, nothing unpacked.
expect_failure() {  # what, the message, the command...
    local what=$1 message=$2
    shift 2
    rm -f "$WORK/port.args"
    out=$(run_again "$@" 2>&1); rc=$?
    [ "$rc" = 1 ] || fail "$what: status $rc ($out)"
    [ "$(echo "$out" | wc -l)" = 1 ] && echo "$out" | grep -qF "$message" || fail "$what: said $out"
    [ ! -e "$WORK/port.args" ] && [ ! -e "$MISSION" ] || fail "$what: the port ran or files were unpacked"
}
expect_failure "no display" "no display for chocolate-doom" env -u DISPLAY -u WAYLAND_DISPLAY "$RUN" again
sed -i "s|^doom_port = .*|doom_port = $WORK/port/gone|" "$COLL/zeph-run.conf"
expect_failure "the set port missing" "set in zeph-run.conf (doom_port) is not there" "$RUN" again
sed -i "s|^doom_port = .*|doom_port = $WORK/port/chocolate-doom|" "$COLL/zeph-run.conf"
mv "$COLL/cd/DOOM/WADS-A-C/CANYON.ZIP" "$WORK/CANYON.ZIP"
expect_failure "the archive missing" "DOOM\\WADS-A-C\\CANYON.ZIP is not on the CD-ROM" "$RUN" again
# The CD's copy damaged: a byte of the WAD's data changed, so its CRC no longer holds.
python3 - "$WORK/CANYON.ZIP" "$COLL/cd/DOOM/WADS-A-C/CANYON.ZIP" <<'PY'
import sys, zipfile
data = bytearray(open(sys.argv[1], 'rb').read())
info = zipfile.ZipFile(sys.argv[1]).getinfo('CANYON.WAD')
at = info.header_offset + 30 + len(info.filename) + len(info.extra)
data[at] ^= 0xFF
open(sys.argv[2], 'wb').write(data)
PY
expect_failure "the archive damaged" "is damaged" "$RUN" again
mv "$WORK/CANYON.ZIP" "$COLL/cd/DOOM/WADS-A-C/CANYON.ZIP"
cp "$COLL/ZEPHLAST.INI" "$WORK/record.orig"
sed -i 's/^game = .*/game = HERETIC\r/; s/^game_folder = .*/game_folder = C:\\HERETIC\r/; s/^archive = DOOM/archive = HERETIC/' \
    "$COLL/ZEPHLAST.INI"
expect_failure "HERETIC without its IWAD" "HERETIC has no free one" "$RUN" --native again
cp "$WORK/record.orig" "$COLL/ZEPHLAST.INI"

# Without DOS games set up, a solution is shown in the pager, through the code page's glyphs,
# and the loader comes back.
printf 'cdrom = cd\n' > "$COLL/zeph-run.conf"
cat > "$WORK/pager" <<PAGER
#!/bin/sh
cat "\$1" > "$WORK/pager.out"
PAGER
chmod +x "$WORK/pager"
start_zeph "$COLL" "$ENV PAGER=$WORK/pager" "$RUN"
wait_for "3D GAMES FRONT END LOADER"
keys Up Up Enter
wait_for "THESE DESCRIPTIONS ARE FOR GAME SOLUTIONS!"
keys D Enter
wait_for "3D GAMES FRONT END LOADER"
[ -s "$WORK/pager.out" ] || fail "the pager was given nothing"
unzip -p "$COLL/cd/SOLVES/DOOMHINT.ZIP" DOOM.TXT | tr -d '\r' | head -1 > "$WORK/first-line"
grep -qF "$(cat "$WORK/first-line")" "$WORK/pager.out" || fail "the pager did not get the solution: $(head -3 "$WORK/pager.out")"
keys Up Enter
[ "$(wait_exit)" = 0 ] || fail "zeph-run's status after the exit entry"
stop_tmux
echo "native: ok"
