# The real crispy-doom under Xvfb, started with zeph-run's own command line, plays SEVENTH HEAVEN,
# a DOOM II mission whose one map is MAP07: the port's log shows the level it sets up, which is
# MAP07 only when zeph-run warps there. The port then runs on, so the test ends it by its id.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/real_ports.sh"
CRISPY=$(port_path crispy-doom)
need "$CRISPY" /usr/bin/Xvfb "$FREEDOOM2"
make_collection
start_xvfb
port_wrapper crispy-doom "$CRISPY"

pick_doom2 7 1 "SEVENTH HEAVEN"
for _ in $(seq 300); do grep -q "^P_SetupLevel: " "$PORT_LOG" 2>/dev/null && break; sleep 0.1; done
level=$(grep "^P_SetupLevel: " "$PORT_LOG" 2>/dev/null)
[ -s "$WORK/port.pid" ] && kill "$(cat "$WORK/port.pid")"
wait_run > /dev/null
[ -n "$level" ] || fail "the port set up no level: $(tail -5 "$PORT_LOG" 2>/dev/null)"
[[ $level == "P_SetupLevel: MAP07 ("* ]] || fail "the port did not start on MAP07: $level"
expect_argument -warp '^7$'
stop_tmux
echo "real crispy-doom: ok ($level)"
