# Helpers for end-to-end tests: the real zeph in a private tmux server at 80 x 25.
# Usage: source lib.sh ZEPH_BINARY SOURCE_DIR
set -u
ZEPH=$1
SOURCE=$2
WORK=$(mktemp -d)
SOCKET="$WORK/tmux.sock"
trap 'tmux -S "$SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT

fail() { echo "FAIL: $*"; echo "--- screen ---"; screen_text; exit 1; }

# A scratch collection: the demo files copied into $WORK/collection.
make_collection() {
    "$SOURCE/tools/make-demo-collection.sh" "$(dirname "$ZEPH")" "$WORK/collection" || fail "no demo collection"
}

# Starts zeph in folder $1 with extra environment $2 (for example NO_COLOR=1); $3 runs instead of
# zeph (the wrapper, say). The pane stays after it ends so its last screen can be read; its exit
# status goes to $WORK/status and the terminal's modes it left to $WORK/stty. No core files.
# The locale is UTF-8 whatever the test runs under: zeph draws for the locale it finds.
start_zeph() {
    local folder=$1 env=${2:-} program=${3:-$ZEPH}
    rm -f "$WORK/status" "$WORK/stty"
    tmux -S "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s t \
        "ulimit -c 0; cd '$folder' && env TERM=screen-256color LANG=C.UTF-8 LC_ALL= LC_CTYPE= HOME='$WORK' $env $program; s=\$?; stty -a > '$WORK/stty'; echo \$s > '$WORK/status'; sleep 600"
    tmux -S "$SOCKET" set -g status off
    tmux -S "$SOCKET" set -g window-size manual
}

# The keys that pick CANYON RUN (DOOM, A-C) without music or sounds, from the main menu on.
pick_canyon_keys() {
    wait_for "3D GAMES FRONT END LOADER"
    keys Down Down Enter
    wait_for "MISSIONS FROM LETTER A TO C"
    keys Down Enter
    wait_for "CANYON RUN"
    keys C Enter
    wait_for "new music?"
    keys n
    wait_for "new sound?"
    keys n
}

# Picks CANYON RUN with start_zeph's folder, environment and program; prints the exit status.
pick_canyon_with() {
    start_zeph "$1" "$2" "$3"
    pick_canyon_keys
    wait_exit
}

# An IWAD of the full DOOM at $1: its header and a directory of E1M1 and E2M1, both empty.
write_doom_iwad() {
    printf 'IWAD\002\000\000\000\014\000\000\000\014\000\000\000\000\000\000\000E1M1\000\000\000\000\014\000\000\000\000\000\000\000E2M1\000\000\000\000' \
        > "$1"
}

# Ends the tmux server and waits until it is gone, so the next start_zeph gets a new one.
stop_tmux() {
    tmux -S "$SOCKET" kill-server 2>/dev/null
    for _ in $(seq 50); do
        tmux -S "$SOCKET" list-sessions >/dev/null 2>&1 || break
        sleep 0.1
    done
    rm -f "$SOCKET"
}

keys() { tmux -S "$SOCKET" send-keys -t t "$@"; }
pane_flag() { tmux -S "$SOCKET" display -p -t t "#{$1}"; }
# The process id of zeph in the pane.
zeph_pid() {
    local pid
    pid=$(tmux -S "$SOCKET" list-panes -t t -F '#{pane_pid}')
    pgrep -P "$pid" -x zeph || pgrep -P "$(pgrep -P "$pid" | head -1)" -x zeph
}
# After zeph ended: the terminal is as a shell wants it, main screen, cursor shown, cooked modes.
expect_terminal_given_back() {
    [ "$(pane_flag alternate_on)" = 0 ] || fail "$1: still on the alternate screen"
    [ "$(pane_flag cursor_flag)" = 1 ] || fail "$1: the cursor is hidden"
    grep -qE -- '(^| )-(icanon|echo|icrnl|isig)( |$)' "$WORK/stty" && fail "$1: the terminal is left raw: $(cat "$WORK/stty")"
    return 0
}
screen_text() { tmux -S "$SOCKET" capture-pane -p -t t -N 2>/dev/null; }
screen_history() { tmux -S "$SOCKET" capture-pane -p -t t -N -S - 2>/dev/null; }
screen_colours() { tmux -S "$SOCKET" capture-pane -p -e -t t -N; }
screen_row() { screen_text | sed -n "${1}p" | sed "s/ *$//"; }
cursor_at() { tmux -S "$SOCKET" display -p -t t '#{cursor_y},#{cursor_x}'; }

# Waits up to 10 s for text to appear on the screen.
wait_for() {
    local text=$1
    for _ in $(seq 100); do
        screen_text | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    fail "did not see: $text"
}

# Waits for zeph to end and prints its exit status.
wait_exit() {
    for _ in $(seq 100); do
        [ -s "$WORK/status" ] && { cat "$WORK/status"; return 0; }
        sleep 0.1
    done
    fail "zeph did not end"
}

# Waits up to 10 s for row $1 to read $2 (trailing blanks aside).
expect_row() {
    local row=$1 want=$2 got=""
    for _ in $(seq 100); do
        got=$(screen_row "$row")
        [ "$got" = "$want" ] && return 0
        sleep 0.1
    done
    fail "row $row: got '$got', want '$want'"
}

# Waits up to 10 s for the screen with its colours to hold the pattern (grep -E).
wait_for_colours() {
    for _ in $(seq 100); do
        screen_colours | grep -qE -- "$1" && return 0
        sleep 0.1
    done
    fail "no colours matching: $1"
}

# A DOS world for the generated batch files: C: with stand-in games, D: the CD, E: the collection.
DOS_PROGRAMS="$(dirname "$ZEPH")/tests/dos"
DOS_C="$WORK/dos/c"
DOS_D="$WORK/dos/d"
make_dos_world() {
    mkdir -p "$DOS_C/TOOLS" "$DOS_D" "$WORK/dos/home"
    cp "$DOS_PROGRAMS/UNZIP.COM" "$DOS_C/TOOLS/PKUNZIP.EXE"
    cp "$DOS_PROGRAMS/GAME.COM" "$DOS_C/TOOLS/ZEPHRUN.EXE"
}
install_game() {  # folder program
    mkdir -p "$DOS_C/$1"
    cp "$DOS_PROGRAMS/GAME.COM" "$DOS_C/$1/$2"
}
# Runs NAME.BAT from DRIVE:\FOLDER in DOSBox; what it printed goes to $DOS_C/OUT.TXT.
run_dos() {  # drive folder name
    cat > "$WORK/dos/run.conf" <<CONF
[autoexec]
mount c "$DOS_C"
mount d "$DOS_D"
mount e "$WORK/collection"
SET PATH=C:\\TOOLS;Z:\\
$1:
CD \\$2
COMMAND /C $3 > C:\\OUT.TXT
exit
CONF
    HOME="$WORK/dos/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -k 5 60 dosbox -conf "$WORK/dos/run.conf" -noconsole >/dev/null 2>&1 || fail "DOSBox failed on $3"
}
