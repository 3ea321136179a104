# The programs zeph-run starts are looked for in PATH's absolute folders only: with an empty or
# relative entry in PATH, a port or DOSBox of the name set in zeph-run.conf that sits in the
# collection (the current folder) is never run, and the one found elsewhere is run by its path.
source "$(dirname "$0")/lib.sh" "$@"
RUN="$(dirname "$ZEPH")/zeph-run"
make_collection
COLL="$WORK/collection"

mkdir -p "$WORK/games" "$WORK/iwads"
for planted in "$COLL/mydoom" "$COLL/mydosbox" "$COLL/bin/mydoom"; do
    mkdir -p "$(dirname "$planted")"
    printf '#!/bin/sh\necho "%s" >> "%s"\n' "$planted" "$WORK/planted.ran" > "$planted"
    chmod +x "$planted"
done
printf '#!/bin/sh\necho "$0" > "%s"\n' "$WORK/port.ran" > "$WORK/games/mydoom"
chmod +x "$WORK/games/mydoom"
write_doom_iwad "$WORK/iwads/doom.wad"
cat > "$COLL/zeph-run.conf" <<CONF
cdrom = cd
c_drive = dos
doom_port = mydoom
dosbox = mydosbox
CONF
ENV="NO_COLOR=1 DISPLAY=:0 DOOMWADDIR=$WORK/iwads"

# The pick plays in the port found in an absolute folder, past the empty and relative entries.
[ "$(pick_canyon_with "$COLL" "$ENV PATH=::bin:.:$WORK/games:$PATH:" "$RUN --once")" = 0 ] || fail "the pick did not play"
stop_tmux
[ "$(cat "$WORK/port.ran" 2>/dev/null)" = "$WORK/games/mydoom" ] || fail "the port ran as: $(cat "$WORK/port.ran")"

run_in_collection() { (cd "$COLL" && env HOME="$WORK" DISPLAY=:0 DOOMWADDIR="$WORK/iwads" "$@" 2>&1); }
# Without it in an absolute folder: one line, and nothing of the collection's is run.
rm -f "$WORK/port.ran"
out=$(run_in_collection env PATH="$PATH:" "$RUN" again); rc=$?
[ "$rc" = 1 ] && [ "$(echo "$out" | wc -l)" = 1 ] || fail "again with PATH ending in ':': status $rc, said $out"
echo "$out" | grep -qF "mydoom" || fail "again did not name the port: $out"
out=$(run_in_collection env PATH="::.:bin:$PATH" "$RUN" --dosbox again); rc=$?
[ "$rc" = 2 ] && [ "$(echo "$out" | wc -l)" = 1 ] || fail "--dosbox again: status $rc, said $out"
echo "$out" | grep -qF "no program 'mydosbox'" || fail "--dosbox again did not name DOSBox: $out"
[ ! -e "$WORK/planted.ran" ] || fail "the collection's own program ran: $(cat "$WORK/planted.ran")"
[ ! -e "$WORK/port.ran" ] || fail "the port ran without being found"
echo "program_path: ok"
