# zeph-run's own paths, headless in DOSBox: no display for a window, again and cleanup of the last
# mission, DOSBox failing, and each check before a PLAYIT.BAT runs (the game's folder, the archive
# on the CD-ROM or in its ISO image, the unpacker).
source "$(dirname "$0")/lib.sh" "$@"
command -v dosbox >/dev/null || fail "dosbox is not installed (make deps installs it)"
RUN="$(dirname "$ZEPH")/zeph-run"
make_collection
COLL="$WORK/collection"
C="$COLL/dos"
cp "$COLL/zeph-run.conf" "$WORK/zeph-run.conf.orig"

# Picks CANYON RUN through zeph-run --headless --dosbox; prints its status.
pick_canyon() { pick_canyon_with "$COLL" NO_COLOR=1 "$RUN --headless --dosbox"; }

# A window without a graphical session: refused before zeph starts.
out=$(cd "$COLL" && env -u DISPLAY -u WAYLAND_DISPLAY "$RUN" 2>&1 </dev/null); rc=$?
[ "$rc" = 2 ] || fail "windowed without a display: status $rc"
echo "$out" | grep -q "display = headless" && echo "$out" | grep -q -- "--headless" || fail "no way out named: $out"

# No last launch yet.
out=$(cd "$COLL" && "$RUN" --headless --dosbox again 2>&1); rc=$?
[ "$rc" = 1 ] && echo "$out" | grep -q "no last launch" || fail "again before any launch: $rc $out"

# A mission, then again, then cleanup: the game folder is as it was.
before=$(cd "$C/DOOM" && find . -type f -exec md5sum {} + | sort)
[ "$(pick_canyon)" = 0 ] || fail "the launch failed"
stop_tmux
grep -qF 'game_folder = C:\DOOM' "$COLL/ZEPHLAST.INI" || fail "the last launch was not recorded"
cp "$COLL/ZEPHLAST.INI" "$WORK/record.orig"
rm -f "$C/LOG.TXT"
out=$(cd "$COLL" && "$RUN" --headless --dosbox again 2>&1) || fail "again failed: $out"
echo "$out" | grep -qF 'C:\DOOM\DOOM.EXE|C:\DOOM| -FILE CANYON.WAD' || fail "again did not start the game: $out"
out=$(cd "$COLL" && "$RUN" --headless --dosbox cleanup 2>&1) || fail "cleanup failed: $out"
after=$(cd "$C/DOOM" && rm -f RUNME.BAT CLEANUP.BAT && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "the DOOM folder after cleanup: $after"
sed 's/^game_folder = .*/game_folder = C:\\GONE\r/' "$WORK/record.orig" > "$COLL/ZEPHLAST.INI"
out=$(cd "$COLL" && "$RUN" --headless --dosbox again 2>&1); rc=$?
[ "$rc" = 1 ] && echo "$out" | grep -q 'C:\\GONE of the last launch is gone' || fail "a gone folder: $rc $out"

# The launch record is data: a command after the folder, a second folder or an escape never
# reaches DOS.
for line in 'game_folder = C:\\DOOM & ECHO OWNED' 'command = ECHO OWNED > C:\\OWNED.TXT' 'game_folder = C:\\DOOM\033]0;owned\007'; do
    { grep -v '^game_folder' "$WORK/record.orig"; printf "$line\r\n"; } > "$COLL/ZEPHLAST.INI"
    rm -f "$C/LOG.TXT"
    out=$(cd "$COLL" && "$RUN" --headless --dosbox again 2>&1); rc=$?
    [ "$rc" = 1 ] && echo "$out" | grep -q "is no launch of zeph's" || fail "a record with $line: $rc $out"
    case "$out" in *$'\e'*) fail "the record's escape reached the terminal" ;; esac
    [ ! -e "$C/LOG.TXT" ] && [ ! -e "$C/OWNED.TXT" ] || fail "a record with $line ran something in DOS"
done
cp "$WORK/record.orig" "$COLL/ZEPHLAST.INI"

# What DOS prints goes through the code page's glyphs: an escape in it is an arrow, not an escape.
printf 'ECHO \033]0;owned\007\033[2J\r\n' > "$C/DOOM/RUNME.BAT"
out=$(cd "$COLL" && LC_ALL=C.UTF-8 "$RUN" --headless --dosbox again 2>&1) || fail "again with escapes failed: $out"
case "$out" in *$'\e'*|*$'\a'*) fail "DOS's output sent escapes to the terminal: $(printf %q "$out")" ;; esac
echo "$out" | grep -qF '←]0;owned←[2J' || fail "DOS's output was not shown in its glyphs: $out"
rm "$C/DOOM/RUNME.BAT"

# zeph killed outright: zeph-run gives the terminal its modes back and leaves the alternate screen.
start_zeph "$COLL" NO_COLOR=1 "$RUN --headless --dosbox"
wait_for "3D GAMES FRONT END LOADER"
[ "$(pane_flag alternate_on)" = 1 ] || fail "zeph is not on the alternate screen"
pid=$(zeph_pid) || fail "no zeph under zeph-run"
kill -KILL "$pid"
[ "$(wait_exit)" = 137 ] || fail "zeph-run's status after SIGKILL of zeph"
expect_terminal_given_back "SIGKILL"
stop_tmux

# DOSBox failing: said, and not a success.
printf '#!/bin/sh\nexit 3\n' > "$WORK/bad-dosbox" && chmod +x "$WORK/bad-dosbox"
printf 'COPY\r\n' > "$C/DOOM/RUNME.BAT"
sed -i "s|^dosbox = .*|dosbox = $WORK/bad-dosbox|" "$COLL/zeph-run.conf"
out=$(cd "$COLL" && "$RUN" --headless --dosbox again 2>&1); rc=$?
[ "$rc" = 1 ] && echo "$out" | grep -q "DOSBox ended with status 3" || fail "a failing DOSBox: $rc $out"
cp "$WORK/zeph-run.conf.orig" "$COLL/zeph-run.conf"

# Each check before PLAYIT.BAT runs: the first thing missing is named, and nothing is run.
expect_refused() {  # what, the message
    rm -f "$C/LOG.TXT"
    status=$(pick_canyon)
    [ "$status" = 1 ] || fail "$1: status $status"
    tmux -S "$SOCKET" capture-pane -p -J -t t -S - | grep -qF "$2" || fail "$1: no message '$2'"
    [ ! -e "$C/LOG.TXT" ] || fail "$1: something ran in DOS"
    stop_tmux
}
mv "$C/DOOM" "$C/DOOM.AWAY"
expect_refused "no game folder" "the game's directory C:\\DOOM (set in the setup menu) is not in $C"
mv "$C/DOOM.AWAY" "$C/DOOM"
mv "$COLL/cd/DOOM/WADS-A-C/CANYON.ZIP" "$WORK/CANYON.ZIP"
expect_refused "no archive" "the archive D:\\DOOM\\WADS-A-C\\CANYON.ZIP is not on the CD-ROM"
mv "$WORK/CANYON.ZIP" "$COLL/cd/DOOM/WADS-A-C/CANYON.ZIP"
sed -i 's|^path = .*|path = C:\\NOTOOLS|' "$COLL/zeph-run.conf"
expect_refused "no unpacker" "the unpacking program PKUNZIP (UNZIP PROGRAM in zeph's setup menu) is not on path"
cp "$WORK/zeph-run.conf.orig" "$COLL/zeph-run.conf"

# The CD-ROM as an ISO image: the archive is found in it, and DOSBox mounts it.
(cd "$COLL/cd" && bsdtar -cf "$WORK/cd.iso" --format iso9660 .) || fail "no ISO image"
sed -i "s|^cdrom = .*|cdrom = $WORK/cd.iso|" "$COLL/zeph-run.conf"
rm -f "$C/LOG.TXT"
[ "$(pick_canyon)" = 0 ] || fail "the launch from an ISO image failed"
grep -qF 'D:\DOOM\WADS-A-C\CANYON. CANYON.WAD C:\DOOM' "$C/LOG.TXT" || fail "nothing unpacked from the ISO image"
stop_tmux
echo "run paths: ok"
