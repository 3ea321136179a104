# Helpers for the tests with real source ports, sourced after lib.sh: an Xvfb of the test's own,
# stand-in ports that start the real one, and picks of the demo's DOOM II missions in zeph, made
# with zeph-run --once so the run ends after the game.
RUN="$(dirname "$ZEPH")/zeph-run"
FREEDOOM1=/usr/share/games/doom/freedoom1.wad
FREEDOOM2=/usr/share/games/doom/freedoom2.wad

# Skips the test, with the reason, when one of the files it needs is not installed.
need() {
    for needed in "$@"; do
        [ -e "$needed" ] || { echo "SKIP: $needed is not installed (make deps installs it)"; exit 77; }
    done
}

# The whole path of a port, in PATH or where Debian puts games.
port_path() { command -v "$1" || echo "/usr/games/$1"; }

# Starts Xvfb on a free display; DISPLAY_ENV is the environment a pick gives zeph-run.
start_xvfb() {
    Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3> "$WORK/display" 2>/dev/null &
    XVFB=$!
    trap 'kill $XVFB 2>/dev/null; tmux -S "$SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
    for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    [ -s "$WORK/display" ] || fail "Xvfb did not start"
    DISPLAY_ENV="NO_COLOR=1 DISPLAY=:$(cat "$WORK/display") SDL_AUDIODRIVER=dummy"
    DISPLAY_ENV+=" XDG_DATA_HOME=$WORK/data XDG_STATE_HOME=$WORK/state"
    PORT_LOG="$WORK/state/zeph/port.log"
}

# Writes the stand-in $WORK/port/NAME, which zeph-run takes for that port by its name: it notes
# its arguments (one a line), its process id and its working folder, then becomes the real port
# REAL with zeph-run's arguments followed by the rest, which the caller quotes for a shell.
port_wrapper() {  # NAME REAL [EXTRA...]
    local name=$1 real=$2
    shift 2
    mkdir -p "$WORK/port"
    cat > "$WORK/port/$name" <<PORT
#!/bin/bash
printf '%s\n' "\$@" > "$WORK/port.args"
echo \$\$ > "$WORK/port.pid"
pwd > "$WORK/port.cwd"
exec "$real" "\$@" $*
PORT
    chmod +x "$WORK/port/$name"
    printf 'cdrom = cd\ndoom_port = %s\n' "$WORK/port/$name" > "$WORK/collection/zeph-run.conf"
}

# Picks a mission in zeph without music or sounds: the game in the main menu, the letter group
# and the mission by how many rows down they are, and the mission's title to wait for.
pick_mission() {  # GAME_ROWS GROUP_ROWS MISSION_ROWS TITLE
    rm -f "$WORK/port.args" "$WORK/port.pid" "$WORK/port.cwd"
    start_zeph "$WORK/collection" "$DISPLAY_ENV" "$RUN --once"
    wait_for "3D GAMES FRONT END LOADER"
    for _ in $(seq "$1"); do keys Down; done
    keys Enter
    wait_for "MISSIONS FROM LETTER A TO C"
    for _ in $(seq "$2"); do keys Down; done
    keys Enter
    wait_for "$4"
    for _ in $(seq "$3"); do keys Down; done
    keys Enter
    wait_for "new music?"
    keys n
    wait_for "new sound?"
    keys n
}
pick_doom() { pick_mission 2 "$@"; }
pick_doom2() { pick_mission 3 "$@"; }

# Waits up to a minute for zeph-run to end and prints its exit status.
wait_run() {
    for _ in $(seq 600); do [ -s "$WORK/status" ] && break; sleep 0.1; done
    [ -s "$WORK/status" ] || fail "zeph-run did not end"
    cat "$WORK/status"
}

# The port was given the argument $1, and the line after it matches $2 (grep -E) when given.
expect_argument() {
    local after=${2:-}
    if [ -z "$after" ]; then
        grep -qx -- "$1" "$WORK/port.args" && return 0
    else
        grep -A1 -x -- "$1" "$WORK/port.args" | tail -n +2 | grep -qE -- "$after" && return 0
    fi
    fail "the port was not given $1 $after: $(tr '\n' ' ' < "$WORK/port.args" 2>/dev/null)"
}

# Copies the lump $2 of the WAD $1 to stdout (perl is part of every Debian system).
wad_lump() {
    perl -e '
        open(my $f, "<:raw", $ARGV[0]) or exit 2; local $/; my $w = <$f>;
        my ($n, $d) = unpack("x4 V V", $w);
        for my $i (0 .. $n - 1) {
            my ($at, $size, $name) = unpack("V V Z8", substr($w, $d + 16 * $i, 16));
            if ($name eq $ARGV[1]) { print substr($w, $at, $size); exit 0; }
        }
        exit 1;' "$1" "$2"
}

# All the pane has shown, with the lines the terminal wrapped joined again.
screen_joined() { tmux -S "$SOCKET" capture-pane -p -J -t t -S - 2>/dev/null; }
