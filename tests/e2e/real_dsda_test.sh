# The real dsda-doom under Xvfb plays, from the demo each level carries, SEVENTH HEAVEN (a DOOM II
# mission of MAP07 only) and BOOMTOWN (a Boom map) to their exits. dsda-doom reads a demo only
# from a file, so the test copies the level's demo lump out beforehand; -levelstat writes the
# finished maps into the port's working folder, which is the mission's saves folder.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/real_ports.sh"
DSDA=$(port_path dsda-doom)
need "$DSDA" /usr/bin/Xvfb "$FREEDOOM2"
make_collection
start_xvfb

# The demo lump ZEPHDEMO of the WAD $2 in the CD's archive $1, as $WORK/demo.lmp.
copy_demo() {
    local archive
    archive=$(find "$WORK/collection/cd" -name "$1")
    unzip -p "$archive" "$2" > "$WORK/level.wad" && wad_lump "$WORK/level.wad" ZEPHDEMO > "$WORK/demo.lmp" ||
        fail "no demo in $1"
}

# Plays the mission picked by pick_doom2's arguments and checks that map $4 was finished there,
# given -complevel $5.
play_to_exit() {  # GROUP_ROWS MISSION_ROWS TITLE MAP COMPLEVEL
    pick_doom2 "$1" "$2" "$3"
    status=$(wait_run)
    [ -s "$WORK/port.cwd" ] || fail "$3: the port was not started"
    stats="$(cat "$WORK/port.cwd")/levelstat.txt"
    [ -s "$stats" ] || fail "$3: the port wrote no statistics (status $status): $(tail -5 "$PORT_LOG")"
    grep -q "^$4 - [0-9]" "$stats" || fail "$3: $4 was not finished: $(cat "$stats")"
    expect_argument -complevel "^$5\$"
    echo "$3: $(head -1 "$stats")"
    stop_tmux
}

port_wrapper dsda-doom "$DSDA" -timedemo "$WORK/demo.lmp" -nosound -nomusic -window -geom 320x200 -levelstat
copy_demo SEVENTH.ZIP SEVENTH.WAD
play_to_exit 7 1 "SEVENTH HEAVEN" MAP07 2
expect_argument -warp '^7$'
copy_demo BOOMTOWN.ZIP BOOMTOWN.WAD
play_to_exit 1 2 "BOOMTOWN" MAP01 9
echo "real dsda-doom: ok"
