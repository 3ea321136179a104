# The way auto takes, picked in zeph: headless, a port found on PATH is passed over for DOSBox,
# which plays the mission; and when neither way can play HERETIC, one line gives both reasons.
source "$(dirname "$0")/lib.sh" "$@"
command -v dosbox >/dev/null || { echo "dosbox is not installed (make deps installs it)"; exit 77; }
RUN="$(dirname "$ZEPH")/zeph-run"
make_collection
COLL="$WORK/collection"

mkdir -p "$WORK/port"
cat > "$WORK/port/crispy-doom" <<PORT
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/port.args"
PORT
chmod +x "$WORK/port/crispy-doom"
ENV="NO_COLOR=1 DISPLAY=:0 PATH=$WORK/port:$PATH"

# display = headless with play_doom = auto: DOSBox plays it, the port is not started.
[ "$(pick_canyon_with "$COLL" "$ENV" "$RUN --headless")" = 0 ] || fail "the headless launch failed"
stop_tmux
[ ! -e "$WORK/port.args" ] || fail "headless, the port was started: $(cat "$WORK/port.args")"
out=$(cd "$COLL" && env HOME="$WORK" DISPLAY=:0 PATH="$WORK/port:$PATH" "$RUN" --headless again 2>&1) ||
    fail "headless again failed: $out"
echo "$out" | grep -qF 'C:\DOOM\DOOM.EXE|C:\DOOM| -FILE CANYON.WAD' || fail "again did not play in DOSBox: $out"
[ ! -e "$WORK/port.args" ] || fail "headless again started the port"

# HERETIC with no IWAD of its own, and DOSBox not set up: both reasons, nothing started.
for folder in /usr/local/share/games/doom /usr/share/games/doom; do
    ls "$folder" 2>/dev/null | grep -qi '^heretic\.wad$' && { echo "a HERETIC IWAD is installed in $folder"; exit 77; }
done
sed -i 's/^game = .*/game = HERETIC\r/; s/^game_folder = .*/game_folder = C:\\HERETIC\r/; s/^archive = DOOM/archive = HERETIC/' \
    "$COLL/ZEPHLAST.INI"
sed -i 's/^c_drive = .*/c_drive =/' "$COLL/zeph-run.conf"
cp "$WORK/port/crispy-doom" "$WORK/port/crispy-heretic"
out=$(cd "$COLL" && env HOME="$WORK" DISPLAY=:0 PATH="$WORK/port:$PATH" DOOMWADDIR="$WORK" "$RUN" again 2>&1); rc=$?
[ "$rc" = 1 ] && [ "$(echo "$out" | wc -l)" = 1 ] || fail "neither way: status $rc ($out)"
echo "$out" | grep -qF "neither way plays HERETIC: in a port, no HERETIC IWAD (heretic.wad) found" &&
    echo "$out" | grep -qF "; in DOSBox, c_drive is not set: set it in zeph-run.conf" || fail "neither way said: $out"
[ ! -e "$WORK/port.args" ] || fail "the port was started without an IWAD"
echo "auto way: ok"
