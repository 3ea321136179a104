# A line's details in a real terminal: Right on the demo collection's CANYON RUN, first with the
# details the builder wrote, then without details (the panel says so), then with a file of details beside the catalogue: the drawing,
# the facts, a hostile text shown as glyphs, scrolling, and back to the same line with the
# catalogue unchanged. Then the drawing on a terminal that is not UTF-8.
source "$(dirname "$0")/lib.sh" "$@"
WRITE_DETAILS="$(dirname "$ZEPH")/zeph-write-details"

make_collection
collection="$WORK/collection"
cp "$collection/DOOMA-C.DAT" "$WORK/DOOMA-C.before"
archive=$(grep -m1 'CANYON RUN' "$collection/DOOMA-C.DAT" | cut -c1-12 | sed 's/ *$//')
[ -n "$archive" ] || fail "no CANYON RUN line in the demo catalogue"
{
    printf 'Canyon Run, a made-up level.\r\n\033]0;owned\007 beeps \033[2J clears\r\n'
    for n in $(seq 1 60); do printf 'line %d of the text\r\n' "$n"; done
    printf 'THE LAST LINE\r\n'
} > "$WORK/text.txt"

highlighted_canyon=$'\e\\[0;1m\e\\[39m\e\\[49m   CANYON RUN'
to_the_list() {
    wait_for "3D GAMES FRONT END LOADER"
    keys Down Down Enter
    wait_for "MISSIONS FROM LETTER A TO C"
    keys Down Enter
    wait_for "[ Mission Description ]"
    keys C
}

start_zeph "$collection" NO_COLOR=1
to_the_list
wait_for_colours "$highlighted_canyon"
[ -f "$collection/DOOMA-C.ZDT" ] || fail "the builder wrote no details beside DOOMA-C.DAT"
keys Right
wait_for "Maps:     CANYON"
wait_for "Needs:"
keys Escape
wait_for "[ Mission Description ]"
wait_for_colours "$highlighted_canyon"

rm -f "$collection/DOOMA-C.ZDT"  # from here on this test writes its own
keys Right
wait_for "There are no details of this line in the collection."
keys Left
wait_for "[ Mission Description ]"
wait_for_colours "$highlighted_canyon"

"$WRITE_DETAILS" "$collection/DOOMA-C.ZDT" "$archive" "Canyon Run" "$WORK/text.txt" || fail "no details written"
keys Right
wait_for "[ Canyon Run ]"
screen_text | grep -qF "█▀▀▀▀▀▀▀▀" || fail "no drawing of the room"
keys Down Down
wait_for "Maps:     ROOM.WAD: MAP01"
screen_text | grep -qF "Author:   The end-to-end tests" || fail "no author"
keys Down Down Down Down Down Down
wait_for "←]0;owned• beeps ←[2J clears"
[ "$(pane_flag pane_title)" != owned ] || fail "the text set the terminal's title"
keys End
wait_for "THE LAST LINE"
keys Escape
wait_for "[ Mission Description ]"
wait_for_colours "$highlighted_canyon"
cmp -s "$collection/DOOMA-C.DAT" "$WORK/DOOMA-C.before" || fail "looking changed the catalogue"
[ ! -e "$collection/TEMP.DAT" ] || fail "TEMP.DAT written"
stop_tmux

# Not UTF-8: the room's top as ' and its bottom as . between its corners.
start_zeph "$collection" "NO_COLOR=1 LC_ALL=C"
to_the_list
keys Right
wait_for "[ Canyon Run ]"
screen_text | grep -qF "''''''''''''''''''''" || fail "the top of the room is not drawn with '"
screen_text | grep -qF "...................." || fail "the bottom of the room is not drawn with ."
echo "details: ok"
