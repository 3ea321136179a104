# The real chocolate-doom under Xvfb: zeph-run plays the demo's DOOM II level ARCOLOGY, picked in
# zeph, on Freedoom's IWAD, and the port finishes the map from the demo lump the level carries.
# The port's -timedemo ends with status 255, so the map's statistics decide, not the status;
# --once ends zeph-run there, with the failed port's lines, instead of waiting for Enter.
source "$(dirname "$0")/lib.sh" "$@"
CHOCOLATE=$(command -v chocolate-doom || echo /usr/games/chocolate-doom)
for needed in "$CHOCOLATE" /usr/bin/Xvfb /usr/share/games/doom/freedoom2.wad; do
    [ -e "$needed" ] || { echo "SKIP: $needed is not installed (make deps installs chocolate-doom, xvfb, freedoom)"; exit 77; }
done
RUN="$(dirname "$ZEPH")/zeph-run"
make_collection
COLL="$WORK/collection"

Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3> "$WORK/display" 2>/dev/null &
XVFB=$!
trap 'kill $XVFB 2>/dev/null; tmux -S "$SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"

# The port as zeph-run finds it, started with the options that play the level's demo unattended.
mkdir -p "$WORK/port"
cat > "$WORK/port/chocolate-doom" <<PORT
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/port.args"
exec "$CHOCOLATE" "\$@" -timedemo ZEPHDEMO -nogui -nosound -statdump "$WORK/stats.txt"
PORT
chmod +x "$WORK/port/chocolate-doom"
printf 'cdrom = cd\ndoom_port = %s\n' "$WORK/port/chocolate-doom" > "$COLL/zeph-run.conf"

start_zeph "$COLL" "NO_COLOR=1 DISPLAY=:$(cat "$WORK/display") SDL_AUDIODRIVER=dummy" "$RUN --once"
wait_for "3D GAMES FRONT END LOADER"
keys Down Down Down Enter
wait_for "MISSIONS FROM LETTER A TO C"
keys Down Enter
wait_for "ARCOLOGY"
keys Enter
wait_for "new music?"
keys n
wait_for "new sound?"
keys n
for _ in $(seq 600); do [ -s "$WORK/status" ] && break; sleep 0.1; done
status=$(cat "$WORK/status" 2>/dev/null)
grep -qx -- "-iwad" "$WORK/port.args" && grep -qx "/usr/share/games/doom/freedoom2.wad" "$WORK/port.args" ||
    fail "the port was not given Freedoom's IWAD: $(cat "$WORK/port.args" 2>/dev/null)"
grep -q "/ARCOLOGY.WAD$" "$WORK/port.args" || fail "the port was not given the level: $(cat "$WORK/port.args")"
[ -s "$WORK/stats.txt" ] || fail "the port wrote no statistics (status $status)"
# The statistics hold only the maps that were finished, each with its time.
grep -q "/ MAP01$" "$WORK/stats.txt" && grep -q "^Time: " "$WORK/stats.txt" ||
    fail "the map was not finished: $(cat "$WORK/stats.txt")"
stop_tmux
echo "real port: ok"
