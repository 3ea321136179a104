# A DOOM mission from the demo collection with new music and sounds, picked in a real terminal,
# then the three batch files run in DOSBox.
source "$(dirname "$0")/lib.sh" "$@"
command -v dosbox >/dev/null || fail "dosbox is not installed (make deps installs it)"

make_collection
start_zeph "$WORK/collection" NO_COLOR=1
wait_for "3D GAMES FRONT END LOADER"
keys Down Down Enter
wait_for "MISSIONS FROM LETTER A TO C"
keys Down Enter
wait_for "[ Mission Description ]"
keys C Enter
wait_for "new music?"
keys y
wait_for "SYNTHWAVE NIGHTS"
keys Down Enter
wait_for "new sound?"
keys Y
wait_for "CARTOON PACK"
keys Down Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
expect_row 6 "To start the game, just type PLAYIT and hit your enter key!"
for f in PLAYIT RUNME CLEANUP; do
    file="$WORK/collection/$f.BAT"
    [ "$(grep -c $'\r$' "$file")" = "$(wc -l < "$file")" ] && [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] \
        || fail "$f.BAT has a line without CR LF"
done

make_dos_world
install_game DOOM DOOM.EXE
printf 'user save' > "$DOS_C/DOOM/DOOMSAV0.DSG"
before=$(cd "$DOS_C/DOOM" && find . -type f -exec md5sum {} + | sort)

run_dos E "" PLAYIT.BAT
log=$(tr -d '\r' < "$DOS_C/LOG.TXT"); rm "$DOS_C/LOG.TXT"
want="C:\\TOOLS\\PKUNZIP.EXE|C:\\DOOM| D:\\DOOM\\WADS-A-C\\CANYON. CANYON.WAD C:\\DOOM
C:\\TOOLS\\PKUNZIP.EXE|C:\\DOOM| D:\\SOUNDS\\DOOM\\CARTOON. CARTOON.WAD C:\\DOOM
C:\\TOOLS\\PKUNZIP.EXE|C:\\DOOM| D:\\MUSIC\\DOOM\\SYNTHWAV. SYNTHWAV.WAD C:\\DOOM
C:\\DOOM\\DOOM.EXE|C:\\DOOM| -FILE CANYON.WAD CARTOON.WAD SYNTHWAV.WAD"
[ "$log" = "$want" ] || fail "PLAYIT.BAT ran: $log"
printf 'mission save' > "$DOS_C/DOOM/DOOMSAV0.DSG"

run_dos C DOOM RUNME.BAT
log=$(tr -d '\r' < "$DOS_C/LOG.TXT"); rm "$DOS_C/LOG.TXT"
[ "$log" = "C:\\DOOM\\DOOM.EXE|C:\\DOOM| -FILE CANYON.WAD CARTOON.WAD SYNTHWAV.WAD" ] || fail "RUNME.BAT ran: $log"

run_dos C DOOM CLEANUP.BAT
after=$(cd "$DOS_C/DOOM" && find . -type f ! -name RUNME.BAT ! -name CLEANUP.BAT -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "the DOOM directory differs after CLEANUP: $after"
echo "launch: ok"
