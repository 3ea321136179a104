# The terminal itself: made smaller than 80 x 25 and back, larger, and the signals that end the
# program with the terminal given back.
source "$(dirname "$0")/lib.sh" "$@"
make_collection

start_zeph "$WORK/collection" NO_COLOR=1
wait_for "3D GAMES FRONT END LOADER"
tmux -S "$SOCKET" resize-window -t t -x 60 -y 20
wait_for "zeph needs a terminal of at least 80 × 25."
wait_for "This one is 60 × 20: make the window larger."
keys Down   # unseen keys are not acted on
tmux -S "$SOCKET" resize-window -t t -x 100 -y 30
wait_for "3D GAMES FRONT END LOADER"
expect_row 11 "              ║       ► HELP FOR RUNNING GAMES MANUALLY        ║"
screen_text | grep -q "needs a terminal" && fail "the size message stayed"
tmux -S "$SOCKET" resize-window -t t -x 80 -y 25
keys Down
sleep 0.2
expect_row 12 "              ║       ► SET UP DEFAULT PATHS\\VIEWERS           ║"
stop_tmux

for signal in TERM HUP INT; do
    start_zeph "$WORK/collection" NO_COLOR=1
    wait_for "3D GAMES FRONT END LOADER"
    pid=$(tmux -S "$SOCKET" list-panes -t t -F '#{pane_pid}')
    zeph_pid=$(pgrep -P "$pid" -x zeph || pgrep -P "$(pgrep -P "$pid" | head -1)" -x zeph)
    kill -"$signal" "$zeph_pid"
    status=$(wait_exit)
    want=$((128 + $(kill -l "$signal")))
    [ "$status" = "$want" ] || fail "SIGTERM/HUP/INT: status $status, want $want for $signal"
    expect_row 7 "              ║           3D GAMES FRONT END LOADER            ║"
    stop_tmux
done
echo "terminal: ok"
