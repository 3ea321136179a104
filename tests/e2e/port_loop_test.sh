# zeph comes back after a game: a stand-in port that ends well brings the loader back at its main
# menu in the colours chosen at its welcome screen, which is not shown again; one that fails is
# said with its log's last lines until Enter is hit; nothing the port prints reaches the
# terminal; the exit entry ends zeph-run with 0; --once ends after one game with the port's
# status; a DOSBox game in a window brings the loader back too.
source "$(dirname "$0")/lib.sh" "$@"
RUN="$(dirname "$ZEPH")/zeph-run"
make_collection
COLL="$WORK/collection"
LOG="$WORK/.local/state/zeph/port.log"  # HOME is $WORK in the pane

mkdir -p "$WORK/port" "$WORK/iwads"
# Six lines on each of its outputs, a title change last, and the status in port.status.
cat > "$WORK/port/chocolate-doom" <<PORT
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/port.args"
for k in 1 2 3 4 5 6; do echo "PORT NOISE OUT \$k"; echo "PORT NOISE ERR \$k" >&2; done
printf 'W_Init: \033]2;owned\007 failed\n' >&2
exit \$(cat "$WORK/port.status")
PORT
chmod +x "$WORK/port/chocolate-doom"
write_doom_iwad "$WORK/iwads/doom.wad"
cat > "$COLL/zeph-run.conf" <<CONF
cdrom = cd
c_drive = dos
doom_port = $WORK/port/chocolate-doom
CONF
ENV="DISPLAY=:0 DOOMWADDIR=$WORK/iwads"

# Waits up to 10 s for the port to have run, which it says in port.args.
wait_port() {
    for _ in $(seq 100); do [ -e "$WORK/port.args" ] && return 0; sleep 0.1; done
    fail "the port did not run"
}
zeph_command() { tr '\0' ' ' < "/proc/$(zeph_pid)/cmdline"; }

# zeph takes only colours its welcome screen could choose.
for bad in 7,7,15,4 7,1,15 07,1,15,4 "7,1,15,4 " $'7,1,15,\e[2J4' ""; do
    err=$("$ZEPH" --colours "$bad" 2>&1 >/dev/null); rc=$?
    [ "$rc" = 2 ] && [ "$(echo "$err" | wc -l)" = 1 ] && echo "$err" | grep -q "^zeph: --colours" ||
        fail "zeph --colours '$bad': status $rc ($err)"
    echo "$err" | grep -q "$(printf '\033')" && fail "zeph --colours printed an escape"
done

# The welcome screen, the text one step brighter and the panels' background one step down.
echo 0 > "$WORK/port.status"
start_zeph "$COLL" "$ENV" "$RUN"
wait_for "USE CURSOR KEYS TO ADJUST COLOR"
keys Right Enter
wait_for "Change Help Screen Colors"
keys Up Enter
pick_canyon_keys
wait_port
# The port ended with 0: the loader is back at its main menu, in those colours, no welcome.
wait_for "3D GAMES FRONT END LOADER"
screen_text | grep -qF "USE CURSOR KEYS TO ADJUST COLOR" && fail "the welcome screen came back"
[ "$(zeph_command)" = "$(dirname "$ZEPH")/zeph --no-closing-text --colours 8,1,14,3 " ] ||
    fail "zeph was started again as: $(zeph_command)"
grep -qx "PORT NOISE OUT 1" "$LOG" && grep -qx "PORT NOISE ERR 6" "$LOG" || fail "the log holds: $(cat "$LOG")"

# A port that fails: its line, the log's last ten lines and its path, until Enter is hit.
rm -f "$WORK/port.args"
echo 3 > "$WORK/port.status"
pick_canyon_keys
wait_port
wait_for "Hit Enter to go back to the loader."
screen_text | grep -qx "zeph-run: CANYON RUN in chocolate-doom ended with status 3 *" || fail "no line of the port's end"
screen_text | grep -qx "zeph-run: all it wrote is in $LOG *" || fail "the log's path was not said"
shown=$(screen_text | grep "PORT NOISE")
[ "$(echo "$shown" | wc -l)" = 9 ] && echo "$shown" | head -1 | grep -qx "    PORT NOISE ERR 2 *" &&
    echo "$shown" | tail -1 | grep -qx "    PORT NOISE ERR 6 *" || fail "the last ten lines shown: $shown"
screen_text | grep -qxF '    W_Init: \x1b]2;owned\x07 failed' || fail "the last line was not shown, escaped"
keys Enter
wait_for "3D GAMES FRONT END LOADER"
screen_text | grep -qF "USE CURSOR KEYS TO ADJUST COLOR" && fail "the welcome screen came back after a failure"

# The exit entry ends zeph-run with 0. Nothing the port printed reached the terminal but the
# lines shown of a failure; zeph never gave its DOS advice; zeph-run said what it started.
keys Up Enter
[ "$(wait_exit)" = 0 ] || fail "zeph-run's status after the exit entry"
[ "$(pane_flag pane_title)" != owned ] || fail "the port's title change reached the terminal"
history=$(screen_history)
[ "$(echo "$history" | grep -c "PORT NOISE")" = 9 ] || fail "the port's output reached the terminal: $history"
echo "$history" | grep -q "PLAYIT" && fail "zeph gave its DOS advice under zeph-run"
[ "$(echo "$history" | grep -c "^Starting CANYON RUN in chocolate-doom on doom.wad *$")" = 2 ] ||
    fail "zeph-run did not say what it started: $history"
stop_tmux

# --once: one game, the port's status, its lines without waiting.
rm -f "$WORK/port.args"
echo 5 > "$WORK/port.status"
start_zeph "$COLL" "$ENV NO_COLOR=1" "$RUN --once"
pick_canyon_keys
[ "$(wait_exit)" = 5 ] || fail "--once did not end with the port's status"
screen_text | grep -qF "    W_Init: " || fail "--once did not show the failed port's lines"
screen_text | grep -qF "Hit Enter" && fail "--once waited for Enter"
stop_tmux
echo 0 > "$WORK/port.status"
start_zeph "$COLL" "$ENV NO_COLOR=1" "$RUN --once"
pick_canyon_keys
[ "$(wait_exit)" = 0 ] || fail "--once after a port that ended well"
stop_tmux

# A DOSBox game in a window (a stand-in DOSBox here) brings the loader back too.
cat > "$WORK/dosbox" <<DOSBOX
#!/bin/sh
touch "$WORK/dosbox.ran"
DOSBOX
chmod +x "$WORK/dosbox"
echo "dosbox = $WORK/dosbox" >> "$COLL/zeph-run.conf"
touch "$COLL/dos/PKUNZIP.EXE"
start_zeph "$COLL" "$ENV NO_COLOR=1" "$RUN --dosbox"
pick_canyon_keys
for _ in $(seq 100); do [ -e "$WORK/dosbox.ran" ] && break; sleep 0.1; done
[ -e "$WORK/dosbox.ran" ] || fail "DOSBox was not started"
wait_for "3D GAMES FRONT END LOADER"
[ -s "$WORK/status" ] && fail "zeph-run ended after a DOSBox game in a window"
keys Up Enter
[ "$(wait_exit)" = 0 ] || fail "zeph-run's status after the exit entry"
stop_tmux
echo "port loop: ok"
