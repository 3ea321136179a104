# The road through the menus in a real terminal: welcome screen, main menu, help menu and back,
# the exit entry, the closing screen and the one-line PLAYIT.BAT.
source "$(dirname "$0")/lib.sh" "$@"

make_collection
start_zeph "$WORK/collection"
wait_for "USE CURSOR KEYS TO ADJUST COLOR"
keys Right
wait_for_colours $'\e\\[90m\e\\[44m'  # Right: dark grey on blue
keys Enter
wait_for "Change Help Screen Colors"
keys Enter
wait_for "3D GAMES FRONT END LOADER"
expect_row 11 "              ║       ► HELP FOR RUNNING GAMES MANUALLY        ║"
keys Down Down
expect_row 13 "              ║       ► RUN DOOM MISSION                       ║"
keys Up Up Enter
wait_for "HOW DO I RUN A MISSION WITHOUT THIS CD?"
keys Escape
wait_for "3D GAMES FRONT END LOADER"
keys Up Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
expect_row 13 "                        THAT'S ALL FOLKS!!!!"
[ "$(cursor_at)" = "23,0" ] || fail "cursor at $(cursor_at), want row 24, column 1"
cmp -s <(printf '@ECHO               Brellix\r\n') "$WORK/collection/PLAYIT.BAT" \
    || fail "PLAYIT.BAT: $(od -c "$WORK/collection/PLAYIT.BAT")"
stop_tmux

# A monochrome terminal goes straight to the main menu.
rm -f "$WORK/status"
start_zeph "$WORK/collection" NO_COLOR=1
wait_for "3D GAMES FRONT END LOADER"
keys Escape Up Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status in monochrome"
echo "menus: ok"
