# Finding a DOOM mission by words in a real terminal: Ctrl+F in one letter group's list, a hit
# from another group, its mark in that group's catalogue and its batch file.
source "$(dirname "$0")/lib.sh" "$@"

make_collection
cat=$WORK/collection
cp "$cat/DOOMA-C.DAT" "$WORK/DOOMA-C.before"
cp "$cat/DOOMD-F.DAT" "$WORK/DOOMD-F.before"
start_zeph "$cat" NO_COLOR=1
wait_for "3D GAMES FRONT END LOADER"
keys Down Down Enter
wait_for "MISSIONS FROM LETTER A TO C"
keys Down Enter
wait_for "[ Mission Description ]"
keys C-f
wait_for "[ Find a Mission ]"
keys -l "town GOTHIC"
keys Enter
wait_for "[ 1 Found ]"
screen_text | grep -qE "D-F +DUSKFALL - Gothic town at sunset" || fail "the hit shows no letter group"
keys Enter
wait_for "new music?"
keys n
wait_for "new sound?"
keys n
[ "$(wait_exit)" = 0 ] || fail "zeph did not end well"
grep -qF 'WADS-D-F\DUSKFALL. DUSKFALL.WAD' "$cat/PLAYIT.BAT" || fail "PLAYIT.BAT does not unpack from D-F: $(cat "$cat/PLAYIT.BAT")"
grep -qF 'WADS-A-C' "$cat/PLAYIT.BAT" && fail "PLAYIT.BAT names the group the search started in"
cmp -s "$cat/DOOMA-C.DAT" "$WORK/DOOMA-C.before" || fail "the list the search started in was changed"
line=$(grep '^DUSKFALL.ZIP' "$cat/DOOMD-F.DAT")
[ "${line:12:1}" = "*" ] || fail "no mark on DUSKFALL: $line"
cmp -s <(sed '/^DUSKFALL.ZIP/s/^\(.\{12\}\)\*/\1 /' "$cat/DOOMD-F.DAT") "$WORK/DOOMD-F.before" \
    || fail "DOOMD-F.DAT differs in more than the mark"
[ ! -e "$cat/TEMP.DAT" ] || fail "TEMP.DAT left behind"
echo "search: ok"
