# Two zeph-make-collection on one collection: the second names the process that holds the run's
# lock; with --no-wait it stops at once with status 2, without it waits and then builds.
source "$(dirname "$0")/lib.sh" "$@"
BUILDER="$(dirname "$ZEPH")/zeph-make-collection"

mkdir -p "$WORK/src" "$WORK/collection"
python3 - "$WORK/src" <<'PY'
import struct, sys, zipfile
wad = b"PWAD" + struct.pack("<II", 1, 12) + struct.pack("<II8s", 12, 0, b"MAP01")
with zipfile.ZipFile(f"{sys.argv[1]}/canyon.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("CANYON.WAD", wad)
PY

# This shell holds the lock as a first builder would, its process id in the lock file.
LOCK="$WORK/collection/zeph-make-collection.lock"
exec 9>"$LOCK"
flock -n 9 || fail "cannot take $LOCK"
echo $$ >&9

"$BUILDER" -q --no-wait "$WORK/src" "$WORK/collection" > /dev/null 2> "$WORK/err" 9>&-; rc=$?
[ "$rc" = 2 ] || fail "--no-wait with the lock held: status $rc"
[ "$(wc -l < "$WORK/err")" = 1 ] || fail "not one line: $(cat "$WORK/err")"
grep -q "is being built by process $$" "$WORK/err" || fail "the holder is not named: $(cat "$WORK/err")"
[ ! -e "$WORK/collection/zeph-make-collection.cache" ] || fail "--no-wait did not stop at once"

# A new file: the first run's line must not pass for the second's before it is written.
"$BUILDER" -q "$WORK/src" "$WORK/collection" > "$WORK/report" 2> "$WORK/err-waiting" 9>&- &
second=$!
for _ in $(seq 100); do
    grep -q "waiting" "$WORK/err-waiting" 2>/dev/null && break
    sleep 0.1
done
mv "$WORK/err-waiting" "$WORK/err"
grep -q "is being built by process $$; waiting" "$WORK/err" || fail "the wait is not said: $(cat "$WORK/err")"
sleep 0.5
kill -0 "$second" 2>/dev/null || fail "the second builder did not wait"
[ ! -e "$WORK/collection/DOOM2A-C.DAT" ] || fail "the second builder built while the lock was held"
exec 9>&-  # the children were not given it: only this shell holds the lock
wait "$second"; rc=$?
[ "$rc" = 0 ] || fail "after the wait: status $rc, $(cat "$WORK/err")"
[ "$(wc -l < "$WORK/err")" = 1 ] || fail "the wait was said more than once: $(cat "$WORK/err")"
grep -q "DOOM2A-C.DAT *1" "$WORK/report" || fail "no line built: $(cat "$WORK/report")"

# Another program holds the cache past the builder's wait: one line, status 2, the cache kept.
CACHE="$WORK/collection/zeph-make-collection.cache"
python3 - "$CACHE" "$WORK/held" <<'PY' &
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
open(sys.argv[2], "w").close()
time.sleep(15)
PY
holder=$!
for _ in $(seq 100); do
    [ -e "$WORK/held" ] && break
    sleep 0.1
done
touch "$WORK/src/canyon.zip"
"$BUILDER" -q "$WORK/src" "$WORK/collection" > /dev/null 2> "$WORK/err"; rc=$?
kill "$holder"; wait "$holder" 2>/dev/null
[ "$rc" = 2 ] || fail "a held cache: status $rc, $(cat "$WORK/err")"
[ "$(wc -l < "$WORK/err")" = 1 ] || fail "a held cache: not one line: $(cat "$WORK/err")"
grep -q "cannot use $CACHE: another program holds it" "$WORK/err" || fail "a held cache: $(cat "$WORK/err")"
[ -s "$CACHE" ] || fail "the held cache was removed"
echo "builder_lock: ok"
