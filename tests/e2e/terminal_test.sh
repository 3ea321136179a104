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
expect_row 12 "              ║       ► SET UP DEFAULT PATHS\\VIEWERS           ║"
stop_tmux

# Every signal that ends the program gives the terminal back first: the first three leave the
# last screen readable; a quit or a crash then ends as the signal does by default.
for signal in TERM HUP INT QUIT SEGV BUS FPE ILL ABRT; do
    start_zeph "$WORK/collection" NO_COLOR=1
    wait_for "3D GAMES FRONT END LOADER"
    kill -"$signal" "$(zeph_pid)"
    status=$(wait_exit)
    want=$((128 + $(kill -l "$signal")))
    [ "$status" = "$want" ] || fail "status $status, want $want for SIG$signal"
    case $signal in
        TERM | HUP | INT) expect_row 7 "              ║           3D GAMES FRONT END LOADER            ║" ;;
    esac
    expect_terminal_given_back "SIG$signal"
    stop_tmux
done

# Ctrl+C arrives as a byte in raw mode: it ends the program as an interrupt would, writing
# nothing; from the field editor too.
playit_before=$(cat "$WORK/collection/PLAYIT.BAT" 2>/dev/null || echo none)
for place in menu editor; do
    start_zeph "$WORK/collection" NO_COLOR=1
    wait_for "HELP FOR RUNNING GAMES MANUALLY"
    if [ "$place" = editor ]; then
        keys Down Enter Down Enter
        wait_for "PATH FOR DOOM"
    fi
    keys C-c
    status=$(wait_exit)
    [ "$status" = 130 ] || fail "Ctrl+C in the $place: status $status, want 130"
    expect_terminal_given_back "Ctrl+C"
    [ "$(cat "$WORK/collection/PLAYIT.BAT" 2>/dev/null || echo none)" = "$playit_before" ] || fail "Ctrl+C wrote PLAYIT.BAT"
    stop_tmux
done

# Ctrl+Z and SIGTSTP suspend with the terminal given back to an interactive shell; fg draws the
# screen again.
for how in ctrl-z signal; do
    tmux -S "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s t \
        "env -i PATH='$PATH' HOME='$WORK' LANG=C.UTF-8 TERM=screen-256color NO_COLOR=1 PS1='shell> ' bash --norc --noprofile -i"
    tmux -S "$SOCKET" set -g status off
    wait_for "shell>"
    keys "cd '$WORK/collection' && '$ZEPH'" Enter
    wait_for "HELP FOR RUNNING GAMES MANUALLY"
    # The shell's own child: other tests may run a zeph at the same time.
    for _ in $(seq 50); do
        pid=$(pgrep -P "$(tmux -S "$SOCKET" list-panes -t t -F '#{pane_pid}')" -x zeph) && break
        sleep 0.1
    done
    [ -n "$pid" ] || fail "$how: no zeph under the shell"
    if [ "$how" = ctrl-z ]; then keys C-z; else kill -TSTP "$pid"; fi
    wait_for "Stopped"
    [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || fail "$how: not suspended"
    [ "$(pane_flag alternate_on)" = 0 ] || fail "$how: suspended on the alternate screen"
    keys "stty -a" Enter
    wait_for "speed"
    screen_text | grep -qE -- '(^| )-(icanon|echo)( |$)' && fail "$how: the shell got a raw terminal"
    keys "fg" Enter
    wait_for "HELP FOR RUNNING GAMES MANUALLY"
    [ "$(pane_flag alternate_on)" = 1 ] || fail "$how: not drawn again after fg"
    keys Down
    expect_row 12 "              ║       ► SET UP DEFAULT PATHS\\VIEWERS           ║"
    keys C-c
    wait_for "shell>"
    stop_tmux
done

# A terminal that cannot place the cursor is refused before anything is drawn.
start_zeph "$WORK/collection" "TERM=dumb"
status=$(wait_exit)
[ "$status" = 1 ] || fail "exit status $status for TERM=dumb"
screen_text | grep -qF "zeph: TERM=dumb cannot place the cursor: set TERM to your terminal's type" || fail "no message for TERM=dumb"
[ "$(screen_text | grep -c .)" = 1 ] || fail "more than the one line for TERM=dumb"
stop_tmux
# A locale that is not UTF-8: no byte above 127 reaches the terminal. xterm draws the frames
# with its line set (shown by tmux between SO and SI); a terminal without one gets ASCII.
tic -x -o "$WORK/terminfo" - <<'TERMINFO' || fail "tic could not compile the test entry"
xterm-nolines|xterm without a line set,
	acsc@, use=xterm,
TERMINFO
start_narrow() {  # TERM
    rm -f "$WORK/go" "$WORK/raw"
    tmux -S "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s t \
        "while [ ! -e '$WORK/go' ]; do sleep 0.05; done; cd '$WORK/collection' && env -u LC_ALL -u LC_CTYPE LANG=C TERM=$1 TERMINFO='$WORK/terminfo' HOME='$WORK' NO_COLOR=1 '$ZEPH'; sleep 600"
    tmux -S "$SOCKET" set -g status off
    tmux -S "$SOCKET" set -g window-size manual
    # Every byte zeph sends, from the first.
    tmux -S "$SOCKET" pipe-pane -t t "cat > '$WORK/raw'"
    touch "$WORK/go"
    wait_for "3D GAMES FRONT END LOADER"
    keys Down
}
expect_only_ascii() {  # what
    [ -s "$WORK/raw" ] || fail "$1: nothing was recorded"
    high=$(LC_ALL=C tr -d '\000-\177' < "$WORK/raw" | wc -c)
    [ "$high" = 0 ] || fail "$1: $high bytes above 127"
}
start_narrow xterm
expect_row 6 "              lqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqk"
expect_row 7 "              x           3D GAMES FRONT END LOADER            x"
expect_row 8 "              tqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqu"
expect_row 12 "              x       > SET UP DEFAULT PATHS\\VIEWERS           x"
screen_colours | sed -n 7p | grep -qF $'\016x\017' || fail "xterm: the frame is not drawn from the line set"
tmux -S "$SOCKET" resize-window -t t -x 60 -y 20
wait_for "This one is 60 x 20: make the window larger."
tmux -S "$SOCKET" resize-window -t t -x 80 -y 25
expect_row 7 "              x           3D GAMES FRONT END LOADER            x"
expect_only_ascii xterm
stop_tmux
start_narrow xterm-nolines
expect_row 6 "              +------------------------------------------------+"
expect_row 7 "              |           3D GAMES FRONT END LOADER            |"
expect_row 8 "              +------------------------------------------------+"
expect_row 12 "              |       > SET UP DEFAULT PATHS\\VIEWERS           |"
screen_colours | grep -qF $'\016' && fail "no line set: the line set was used"
expect_only_ascii "no line set"
stop_tmux

echo "terminal: ok"
