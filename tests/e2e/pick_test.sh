# Picking a DOOM mission in a real terminal: the letter groups, the pick list, and the played
# mark written into the catalogue.
source "$(dirname "$0")/lib.sh" "$@"

make_collection
rm "$WORK/collection/DOOMD-F.DAT"  # for the missing-catalogue panel
# BLACK CRYPT was played before: its line carries the mark.
sed -i '/^BLKCRYPT.ZIP/s/^\(.\{12\}\) /\1*/' "$WORK/collection/DOOMA-C.DAT"
cp "$WORK/collection/DOOMA-C.DAT" "$WORK/DOOMA-C.before"
start_zeph "$WORK/collection" NO_COLOR=1
wait_for "3D GAMES FRONT END LOADER"
keys Down Down Enter
wait_for "MISSIONS FROM LETTER A TO C"
keys Down Enter
wait_for "[ Mission Description ]"
wait_for "THESE DESCRIPTIONS ARE FOR DOOM!"
screen_text | grep -qF "» BLACK CRYPT - Single gothic map" || fail "the played line shows no marks"
keys C
wait_for_colours $'\e\\[0;1m\e\\[39m\e\\[49m   CANYON RUN'  # the highlight, bold on a monochrome display
keys Enter
wait_for "new music?"
keys Escape
wait_for "3D GAMES FRONT END LOADER"
line=$(sed -n 5p "$WORK/collection/DOOMA-C.DAT")
[ "${line:12:1}" = "*" ] || fail "no mark on CANYON: $line"
[ "$(grep -c '^.\{12\}\*' "$WORK/collection/DOOMA-C.DAT")" = 2 ] || fail "other lines changed"
[ ! -e "$WORK/collection/TEMP.DAT" ] || fail "TEMP.DAT left behind"
cmp -s <(sed '5s/^\(.\{12\}\)\*/\1 /' "$WORK/collection/DOOMA-C.DAT") "$WORK/DOOMA-C.before" \
    || fail "the catalogue differs in more than the mark"

# A missing catalogue: its panel, then the main menu.
keys Enter
wait_for "MISSIONS FROM LETTER A TO C"
keys Down Enter
wait_for "A FILE IS NOT IN THE DIRECTORY."
keys x
wait_for "3D GAMES FRONT END LOADER"
echo "pick: ok"
