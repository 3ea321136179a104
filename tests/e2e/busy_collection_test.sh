# A busy collection: rounds of four builders and four `zeph-run again` at once on one collection,
# the builders waiting for each other and the players unpacking one mission for a stand-in port.
# No process dies by a signal, each builder ends 0 or 1, each player with the port's status; one
# last build gives every archive's line with every mark kept, and no scratch file is left.
source "$(dirname "$0")/lib.sh" "$@"
BIN=$(dirname "$ZEPH")
RUN="$BIN/zeph-run"
BUILDER="$BIN/zeph-make-collection"
ROUNDS=${ZEPH_BUSY_ROUNDS:-3}
LEVELS="$WORK/levels"
COLL="$WORK/collection"
export HOME="$WORK" XDG_DATA_HOME="$WORK/data" XDG_STATE_HOME="$WORK/state"
DATA="$XDG_DATA_HOME/zeph"

"$BIN/zeph-make-demo-levels" "$SOURCE/demo/levels.txt" "$LEVELS" || fail "no demo levels"
mkdir -p "$COLL"
cp "$SOURCE/demo/DRIVES.DAT" "$SOURCE/demo/ZEPH.BAT" "$COLL/"
build() { "$BUILDER" -q --solutions "$LEVELS/solves" "$LEVELS/games" "$COLL"; }
build > "$WORK/first-build" || fail "the first build failed: $(cat "$WORK/first-build")"

mkdir -p "$WORK/port" "$WORK/iwads"
cat > "$WORK/port/chocolate-doom" <<'PORT'
#!/bin/sh
exit 5
PORT
chmod +x "$WORK/port/chocolate-doom"
write_doom_iwad "$WORK/iwads/doom.wad"
printf 'cdrom = cd\ndoom_port = %s\n' "$WORK/port/chocolate-doom" > "$COLL/zeph-run.conf"
ENV="NO_COLOR=1 DISPLAY=:0 DOOMWADDIR=$WORK/iwads XDG_DATA_HOME=$XDG_DATA_HOME XDG_STATE_HOME=$XDG_STATE_HOME"
[ "$(pick_canyon_with "$COLL" "$ENV" "$RUN --once")" = 5 ] || fail "the pick did not play in the stand-in port"
stop_tmux

# Marks on lines of other catalogues too, set as zeph sets them: a star in column 13.
for catalogue in DOOM2A-C.DAT HERETIC.DAT; do
    sed -i '1s/^\(.\{12\}\)./\1*/' "$COLL/$catalogue"
done

# Every line of every catalogue, with its mark cleared, and the lines that are marked.
lines() { cat "$COLL"/*.DAT | tr -d '\r' | cut -c1-12,14- | sort; }
marks() { cat "$COLL"/*.DAT | tr -d '\r' | awk 'substr($0, 13, 1) == "*"' | sort; }
lines_before=$(lines)
marks_before=$(marks)
[ -n "$marks_before" ] || fail "the pick left no mark"

for round in $(seq "$ROUNDS"); do
    # Each round a source changes, so the builders have work to race over, and the mission's
    # files are gone, so the players race to unpack them.
    touch "$(find "$LEVELS/games" -type f | sort | sed -n "${round}p")"
    (cd "$COLL" && "$RUN" cleanup) || fail "round $round: cleanup failed"
    builders=() players=()
    for _ in 1 2 3 4; do
        build > /dev/null 2> "$WORK/builder-$round-${#builders[@]}" &
        builders+=($!)
        (cd "$COLL" && DISPLAY=:0 DOOMWADDIR="$WORK/iwads" "$RUN" again) > /dev/null 2> "$WORK/player-$round-${#players[@]}" &
        players+=($!)
    done
    for i in "${!builders[@]}"; do
        wait "${builders[$i]}"; status=$?
        [ "$status" = 0 ] || [ "$status" = 1 ] || fail "round $round: a builder ended with $status: $(cat "$WORK/builder-$round-$i")"
    done
    for i in "${!players[@]}"; do
        wait "${players[$i]}"; status=$?
        [ "$status" = 5 ] || fail "round $round: zeph-run again ended with $status: $(cat "$WORK/player-$round-$i")"
    done
done

build > "$WORK/last-build" || fail "the last build failed: $(cat "$WORK/last-build")"
[ "$(lines)" = "$lines_before" ] || fail "the lines changed: $(diff <(echo "$lines_before") <(lines))"
[ "$(marks)" = "$marks_before" ] || fail "a mark was lost: $(diff <(echo "$marks_before") <(marks))"
left=$(find "$COLL" "$DATA" -name '.zeph-new-*' 2>/dev/null)
[ -z "$left" ] || fail "scratch left: $left"
echo "busy collection: ok"
