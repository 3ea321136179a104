# Four zeph-make-collection started together on one collection, round after round: none dies by
# a signal or says more than its one line of waiting, each builds, and every line keeps its mark.
source "$(dirname "$0")/lib.sh" "$@"
BUILDER="$(dirname "$ZEPH")/zeph-make-collection"

mkdir -p "$WORK/src"
python3 - "$WORK/src" <<'PY'
import struct, sys, zipfile
def wad(marker, filler):
    return b"PWAD" + struct.pack("<II", 1, 12) + struct.pack("<II8s", 12, 0, marker.encode()) + filler
for i in range(200):
    with zipfile.ZipFile(f"{sys.argv[1]}/level{i:02}.zip", "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(f"level{i:02}.wad", wad("MAP01", bytes([i]) * 64))  # repacked for the CD
PY
CATALOGUE="$WORK/collection/DOOM2J-L.DAT"

# Starts four builders 0-90 ms apart and checks how each ended.
round() {
    local pids=() k
    for k in 1 2 3 4; do
        "$BUILDER" -q -j 2 "$WORK/src" "$WORK/collection" > "$WORK/out$k" 2> "$WORK/err$k" &
        pids+=($!)
        sleep "0.0$((RANDOM % 10))"
    done
    for k in 1 2 3 4; do
        wait "${pids[$((k - 1))]}"; rc=$?
        [ "$rc" = 0 ] || fail "round $1, builder $k: status $rc, $(cat "$WORK/err$k")"
        grep -v "is being built by .*; waiting for it to end" "$WORK/err$k" | grep -q . &&
            fail "round $1, builder $k said: $(cat "$WORK/err$k")"
        [ "$(wc -l < "$WORK/err$k")" -le 1 ] || fail "round $1, builder $k waited aloud twice"
        waits=$((waits + $(wc -l < "$WORK/err$k")))
    done
    return 0
}

waits=0
round 1
[ "$(grep -c "LEVEL" "$CATALOGUE")" = 200 ] || fail "not every line: $(cat "$CATALOGUE")"
# A mark on the first line, as zeph sets it, between rounds.
python3 - "$CATALOGUE" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[12] = ord("*")
open(path, "wb").write(data)
PY
marked=$(head -c 12 "$CATALOGUE")
for r in 2 3 4; do
    touch "$WORK/src"/level0*.zip  # read again
    rm -f "$WORK/collection/zeph-make-collection.cache"
    round "$r"
done
[ "$(grep -c "LEVEL" "$CATALOGUE")" = 200 ] || fail "lines lost: $(cat "$CATALOGUE")"
[ "$(grep -c "^$marked\*" "$CATALOGUE")" = 1 ] || fail "the mark of $marked was lost: $(head -2 "$CATALOGUE")"
[ "$(grep -c "^.\{12\}\*" "$CATALOGUE")" = 1 ] || fail "a mark moved or doubled"
[ "$waits" -gt 0 ] || fail "no builder ever waited for another: the test ran none at once"
left=$(find "$WORK/collection" -name '.zeph-*')
[ -z "$left" ] || fail "scratch left: $left"
echo "builders_at_once: ok"
