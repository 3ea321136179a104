# Start-up in a real terminal: the closing screen, and the stop when DRIVES.DAT is missing or short.
source "$(dirname "$0")/lib.sh" "$@"

make_collection
start_zeph "$WORK/collection"
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
expect_row 13 "                        THAT'S ALL FOLKS!!!!"
[ "$(cursor_at)" = "23,0" ] || fail "cursor at $(cursor_at), want row 24, column 1"
tmux -S "$SOCKET" kill-server

mkdir -p "$WORK/short"
head -c -6 "$SOURCE/demo/DRIVES.DAT" > "$WORK/short/DRIVES.DAT"
rm -f "$WORK/status"
start_zeph "$WORK/short"
status=$(wait_exit)
[ "$status" = 1 ] || fail "exit status $status for a short DRIVES.DAT"
screen_text | grep -qF "zeph: DRIVES.DAT in $WORK/short holds only 9 of its 10 settings" || fail "no short-file message"
tmux -S "$SOCKET" kill-server

mkdir -p "$WORK/empty"
rm -f "$WORK/status"
start_zeph "$WORK/empty"
status=$(wait_exit)
[ "$status" = 1 ] || fail "exit status $status without DRIVES.DAT"
screen_text | grep -qF "zeph: DRIVES.DAT not found in $WORK/empty" || fail "no missing-file message"

out=$("$ZEPH" </dev/null 2>&1); rc=$?
[ "$rc" = 1 ] || fail "exit status $rc without a terminal"
[ "$(echo "$out" | wc -l)" = 1 ] || fail "not a one-line message: $out"
echo "startup: ok"
