# The setup screens and the help pages in a real terminal: a game path changed and saved in
# DRIVES.DAT, and F1 showing the page of the highlighted main-menu entry.
source "$(dirname "$0")/lib.sh" "$@"

make_collection
start_zeph "$WORK/collection" NO_COLOR=1
wait_for "3D GAMES FRONT END LOADER"
keys Down Down Down F1
wait_for "[ Hit any key to exit help screen. ]"
wait_for "RUN DOOM2 MISSION"
screen_text | grep -qF "DOOM2 -FILE <the mission's files>" || fail "not the page of the fourth entry"
keys x
wait_for "HIT RETURN TO EXECUTE MARKED OPTION"
screen_text | grep -qF "Hit any key to exit help screen." && fail "the help panel stayed"

keys Up Up Enter
wait_for "NOW LOGGED ON DRIVE C:"
keys Down Enter
wait_for "DEFAULT DRIVE LOCATIONS AND DIRECTORY NAMES"
keys Down C-x
keys -l 'E:\GAMES\DOOM2'
keys Enter Escape
wait_for "EDIT DEFAULT CD-ROM DRIVE LETTER"
tr -d '\r' < "$WORK/collection/DRIVES.DAT" | sed -n 2p | grep -qx 'E:\\GAMES\\DOOM2' \
    || fail "DRIVES.DAT: $(cat -A "$WORK/collection/DRIVES.DAT")"
[ "$(grep -c $'\r$' "$WORK/collection/DRIVES.DAT")" = 10 ] || fail "DRIVES.DAT is not ten CR LF lines"
keys Escape Up Up Enter
[ "$(wait_exit)" = 0 ] || fail "exit status"
echo "setup and help: ok"
