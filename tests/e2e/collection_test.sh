# zeph-make-collection as a command: its help, version and usage errors, a build with a
# progress line on a terminal, and none with -q or into a pipe.
source "$(dirname "$0")/lib.sh" "$@"
BUILDER="$(dirname "$ZEPH")/zeph-make-collection"

out=$("$BUILDER" --help); rc=$?
[ "$rc" = 0 ] || fail "--help: status $rc"
echo "$out" | grep -q "SOURCE" || fail "--help has no usage"
long=$(echo "$out" | awk 'length > 80' | head -1)
[ -z "$long" ] || fail "--help line over 80 columns: $long"
[ "$("$BUILDER" -V)" = "zeph-make-collection 1.0.0" ] || fail "-V: $("$BUILDER" -V)"
"$BUILDER" --no-such-option a b >/dev/null 2>&1; rc=$?
[ "$rc" = 2 ] || fail "an unknown option: status $rc"
"$BUILDER" onlyone >/dev/null 2>&1; rc=$?
[ "$rc" = 2 ] || fail "one path: status $rc"
"$BUILDER" "$WORK/nowhere" "$WORK/out" >/dev/null 2>"$WORK/err"; rc=$?
[ "$rc" = 2 ] || fail "a missing source: status $rc"
grep -q "nowhere" "$WORK/err" || fail "the missing source is not named"
[ ! -e "$WORK/out" ] || fail "a missing source made a collection folder"

mkdir -p "$WORK/src"
python3 - "$WORK/src" <<'PY'
import struct, sys, zipfile
def wad(marker):
    return b"PWAD" + struct.pack("<II", 1, 12) + struct.pack("<II8s", 12, 0, marker.encode())
for i in range(40):
    with zipfile.ZipFile(f"{sys.argv[1]}/level{i:02}.zip", "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(f"LEVEL{i:02}.WAD", wad("MAP01"))
with zipfile.ZipFile(f"{sys.argv[1]}/broken.zip", "w") as z:
    z.writestr("README.TXT", "nothing to play")
PY
"$BUILDER" "$WORK/src" "$WORK/piped" > "$WORK/report" 2> "$WORK/progress"; rc=$?
[ "$rc" = 0 ] || fail "an archive with nothing to play is counted, not a failure: status $rc"
head -c 60 "$WORK/src/level00.zip" > "$WORK/cut.zip"
"$BUILDER" -q "$WORK/src" "$WORK/cut.zip" "$WORK/cut" > /dev/null; rc=$?
[ "$rc" = 1 ] || fail "an archive that could not be read: status $rc"
grep -q "cut.zip: is truncated" "$WORK/cut/zeph-make-collection.log" || fail "the cut archive is not named truncated: $(cat "$WORK/cut/zeph-make-collection.log")"
[ ! -s "$WORK/progress" ] || fail "a progress line into a pipe: $(cat "$WORK/progress")"
grep -q "DOOM2J-L.DAT *40" "$WORK/report" || fail "no count per catalogue: $(cat "$WORK/report")"
grep -q "1 archives left out" "$WORK/report" || fail "no count of those left out"
grep -q "broken.zip: holds nothing a game can play" "$WORK/piped/zeph-make-collection.log" || fail "no reason in the log"

start_zeph "$WORK" "" "'$BUILDER' -j 1 '$WORK/src' '$WORK/shown'"
[ "$(wait_exit)" = 0 ] || fail "status on a terminal"
screen_history | grep -q "DOOM2J-L.DAT" || fail "no report on a terminal"
stop_tmux
start_zeph "$WORK" "" "script -qfc \"'$BUILDER' -j 1 '$WORK/src' '$WORK/seen'\" '$WORK/typescript'"
wait_exit >/dev/null
grep -q "41/41 100%" "$WORK/typescript" || fail "no progress line on a terminal"
stop_tmux
"$BUILDER" -q "$WORK/src" "$WORK/quiet" > /dev/null 2> "$WORK/quiet.err"
[ ! -s "$WORK/quiet.err" ] || fail "-q still printed progress"
# A new collection's zeph-run.conf leaves c_drive to the user: zeph-run takes it as it is (a
# mission played in a port needs no DOS games) and says so only when DOSBox is wanted.
out=$(cd "$WORK/piped" && "$(dirname "$ZEPH")/zeph-run" --headless again 2>&1 </dev/null); rc=$?
[ "$rc" = 1 ] && echo "$out" | grep -q "no last launch" || fail "zeph-run on a new collection: $rc $out"
echo "collection: ok"
