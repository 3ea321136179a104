# Whole roads through zeph-run in a real terminal and headless DOSBox: a DOOM2 mission with music
# and sound, a WOLFENSTEIN mission and its cleanup, a solution file and the loader's restart, the
# exit, and the wrapper's own settings.
source "$(dirname "$0")/lib.sh" "$@"
RUN="$(dirname "$ZEPH")/zeph-run --headless"
command -v dosbox >/dev/null || fail "dosbox is not installed (make deps installs it)"
make_collection
C="$WORK/collection/dos"

# DOOM2, letter group S-U, music and sounds.
start_zeph "$WORK/collection" NO_COLOR=1 "$RUN --dosbox"
wait_for "3D GAMES FRONT END LOADER"
keys Down Down Down Enter
wait_for "MISSIONS FROM LETTER 1 TO 9"
keys Up Up Up Enter
wait_for "SANCTUM"
keys U Enter
wait_for "new music?"
keys y
wait_for "THESE DESCRIPTIONS ARE FOR DOOM2!"
keys O Enter
wait_for "new sound?"
keys y
wait_for "GRITTY"
keys Down Enter
[ "$(wait_exit)" = 0 ] || fail "zeph-run's status"
screen_text | grep -qF 'C:\DOOM2\DOOM2.EXE|C:\DOOM2| -FILE UPRISING.WAD SCIFI.WAD ORCHSTRA.WAD' \
    || fail "DOOM2 was not started with the mission, sounds and music"
for f in UPRISING.WAD SCIFI.WAD ORCHSTRA.WAD RUNME.BAT CLEANUP.BAT; do [ -f "$C/DOOM2/$f" ] || fail "no $f"; done
stop_tmux

# WOLFENSTEIN, then CLEANUP.BAT in DOSBox: the original map files come back.
before=$(cd "$C/WOLF3D" && md5sum * | sort)
start_zeph "$WORK/collection" NO_COLOR=1 "$RUN --dosbox"
wait_for "3D GAMES FRONT END LOADER"
keys Down Down Down Down Down Down Enter
wait_for "THESE DESCRIPTIONS ARE FOR WOLFENSTEIN!"
keys Down Enter
[ "$(wait_exit)" = 0 ] || fail "zeph-run's status"
screen_text | grep -qF 'C:\WOLF3D\WOLF3D.EXE|C:\WOLF3D|' || fail "WOLF3D was not started"
grep -q 'GAMEMAPS.WL6 FROM D:\\WOLF\\BUNKER.' "$C/WOLF3D/GAMEMAPS.WL6" || fail "the mission's maps are not in place"
DOS_C=$C DOS_D="$WORK/collection/cd"
mkdir -p "$WORK/dos/home"
run_dos C WOLF3D CLEANUP.BAT
after=$(cd "$C/WOLF3D" && rm -f RUNME.BAT CLEANUP.BAT && md5sum * | sort)
[ "$before" = "$after" ] || fail "WOLF3D after CLEANUP: $after"
stop_tmux

# A solution file: unpacked, shown, deleted, and the loader starts again; then the exit.
start_zeph "$WORK/collection" NO_COLOR=1 "$RUN --dosbox"
wait_for "3D GAMES FRONT END LOADER"
keys Up Up Enter
wait_for "THESE DESCRIPTIONS ARE FOR GAME SOLUTIONS!"
keys D Enter
wait_for "Hit Enter to go back to the loader."
screen_text | grep -qF 'DOOM.TXT FROM D:\SOLVES\DOOMHINT.' || fail "the solution text is not there to read"
keys Enter
wait_for "3D GAMES FRONT END LOADER"
[ ! -e "$WORK/collection/DOOM.TXT" ] || fail "the unpacked solution was not deleted"
[ ! -e "$WORK/collection/ZEPHRUN.TAG" ] || fail "the restart tag was left"
keys Up Enter
[ "$(wait_exit)" = 0 ] || fail "zeph-run's status after the exit entry"
screen_text | grep -qx '              Brellix *' || fail "the exit line was not shown"
screen_history | grep -qF 'DOOM.TXT FROM D:\SOLVES\DOOMHINT.' || fail "the solution text was not shown"
stop_tmux

# A failed run writes nothing that is run; a stale PLAYIT.BAT is never run.
printf 'ECHO STALE\r\n' > "$WORK/collection/PLAYIT.BAT"
mv "$WORK/collection/DRIVES.DAT" "$WORK/collection/DRIVES.OFF"
start_zeph "$WORK/collection" "" "$RUN --dosbox"
[ "$(wait_exit)" = 1 ] || fail "a start-up failure must pass on its status"
screen_text | grep -qF STALE && fail "a stale PLAYIT.BAT was run"
mv "$WORK/collection/DRIVES.OFF" "$WORK/collection/DRIVES.DAT"
stop_tmux

# Bad settings: one line that names the setting and the fix.
sed -i 's/^dosbox = dosbox/dosbox = no-such-dosbox/' "$WORK/collection/zeph-run.conf"
out=$(cd "$WORK/collection" && $RUN --dosbox 2>&1 </dev/null); rc=$?
[ "$rc" = 2 ] && [ "$(echo "$out" | wc -l)" = 1 ] || fail "bad dosbox setting: $rc $out"
echo "$out" | grep -q "dosbox: no program 'no-such-dosbox'" || fail "message: $out"
sed -i 's/^dosbox = no-such-dosbox/dosbox = dosbox/; s/^cdrom = cd/cdrom = nowhere/' "$WORK/collection/zeph-run.conf"
out=$(cd "$WORK/collection" && $RUN 2>&1 </dev/null)
echo "$out" | grep -q "cdrom: nothing at $WORK/collection/nowhere" || fail "message: $out"
echo "wrapper: ok"
