# Start-up in a real terminal: the stop when DRIVES.DAT is missing or short, or when there is no
# terminal at all.
source "$(dirname "$0")/lib.sh" "$@"

mkdir -p "$WORK/short"
head -c -6 "$SOURCE/demo/DRIVES.DAT" > "$WORK/short/DRIVES.DAT"
rm -f "$WORK/status"
start_zeph "$WORK/short"
status=$(wait_exit)
[ "$status" = 1 ] || fail "exit status $status for a short DRIVES.DAT"
screen_text | grep -qF "zeph: DRIVES.DAT in $WORK/short holds only 9 of its 10 settings" || fail "no short-file message"
stop_tmux

mkdir -p "$WORK/empty"
rm -f "$WORK/status"
start_zeph "$WORK/empty"
status=$(wait_exit)
[ "$status" = 1 ] || fail "exit status $status without DRIVES.DAT"
screen_text | grep -qF "zeph: DRIVES.DAT not found in $WORK/empty" || fail "no missing-file message"

stop_tmux

# An unknown terminal type: a message, not a crash.
mkdir -p "$WORK/typed" && cp "$SOURCE/demo/DRIVES.DAT" "$WORK/typed/"
start_zeph "$WORK/typed" "TERM=no-such-terminal"
status=$(wait_exit)
[ "$status" = 1 ] || fail "exit status $status for an unknown terminal type"
screen_text | grep -qF 'zeph: the terminal type "no-such-terminal" is not known here' || fail "no message for an unknown TERM"
stop_tmux

out=$("$ZEPH" </dev/null 2>&1); rc=$?
[ "$rc" = 1 ] || fail "exit status $rc without a terminal"
[ "$(echo "$out" | wc -l)" = 1 ] || fail "not a one-line message: $out"
echo "startup: ok"
