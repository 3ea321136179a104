# The real chocolate-doom under Xvfb plays missions picked in zeph on Freedoom's IWADs, each to
# its exit from the demo lump the level carries: ARCOLOGY, SEVENTH HEAVEN (its one map is MAP07),
# SECOND WIND (DOOM's E2M3 only) and NEW LOOK, whose sprite and flat crash chocolate-doom unless
# given with -merge. BOOMTOWN, a Boom map, is refused with a line that names a port that plays
# it, and nothing is started.
# The port's -timedemo ends with status 255, so the map's statistics decide, not the status;
# --once ends zeph-run there, with the failed port's lines, instead of waiting for Enter.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/real_ports.sh"
CHOCOLATE=$(port_path chocolate-doom)
need "$CHOCOLATE" /usr/bin/Xvfb "$FREEDOOM1" "$FREEDOOM2"
make_collection
start_xvfb
port_wrapper chocolate-doom "$CHOCOLATE" -timedemo ZEPHDEMO -nogui -nosound -statdump "$WORK/stats.txt"

# Plays the mission picked by pick_doom2's arguments and checks that the statistics, which hold
# only the maps that were finished, name map $4 (grep -E) with its time.
play_to_exit() {  # GROUP_ROWS MISSION_ROWS TITLE MAP [IWAD]
    rm -f "$WORK/stats.txt"
    if [ -n "${5:-}" ]; then pick_doom "$1" "$2" "$3"; else pick_doom2 "$1" "$2" "$3"; fi
    status=$(wait_run)
    [ -s "$WORK/port.args" ] || fail "$3: the port was not started"
    expect_argument -iwad "^${5:-$FREEDOOM2}\$"
    [ -s "$WORK/stats.txt" ] ||
        fail "$3: no statistics (status $status): $(grep -m2 -iE 'invalid|error|unknown' "$PORT_LOG" || tail -3 "$PORT_LOG")"
    grep -qE "(^| )$4\$" "$WORK/stats.txt" && grep -q "^Time: " "$WORK/stats.txt" ||
        fail "$3: $4 was not finished: $(cat "$WORK/stats.txt")"
}

play_to_exit 1 0 "ARCOLOGY" MAP01
expect_argument -file '/ARCOLOGY\.WAD$'
stop_tmux

play_to_exit 7 1 "SEVENTH HEAVEN" MAP07
expect_argument -warp '^7$'
stop_tmux

play_to_exit 7 1 "SECOND WIND" E2M3 "$FREEDOOM1"
tr '\n' ' ' < "$WORK/port.args" | grep -q -- " -warp 2 3 " || fail "SECOND WIND: not warped to E2M3"
stop_tmux

play_to_exit 5 1 "NEW LOOK" MAP01
expect_argument -merge '/NEWLOOK\.WAD$'
grep -q "invalid sprite\|W_CacheLumpNum" "$PORT_LOG" && fail "NEW LOOK: the port failed: $(tail -3 "$PORT_LOG")"
stop_tmux

pick_doom2 1 2 "BOOMTOWN"
status=$(wait_run)
[ -e "$WORK/port.args" ] && fail "BOOMTOWN: chocolate-doom was started: $(tr '\n' ' ' < "$WORK/port.args")"
[ "$status" != 0 ] || fail "BOOMTOWN: zeph-run ended with status 0"
screen_joined | grep -q "BOOMTOWN.* holds a Boom map, which chocolate-doom cannot play: it needs a Boom-compatible port such as dsda-doom" ||
    fail "BOOMTOWN: no line saying which port it needs"
stop_tmux
echo "real chocolate-doom: ok"
